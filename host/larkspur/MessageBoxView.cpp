/*
 * Shows a modal message box in the terminal and answers the id of the button chosen. The
 * constructor takes the buttons and the default one from the box's type; Run then composes the
 * screen, lets Draw lay the box over it and waits for a key, again and again until a key gives an
 * answer. The box and the screen are held by reference, so both must outlive the view.
 */
#include "host/larkspur/MessageBoxView.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "host/larkspur/MessageBoxButtons.h"
#include "host/larkspur/TerminalKey.h"
#include "host/larkspur/TextCells.h"
#include "platform/TextConversion.h"

namespace larkspur {

namespace {

// Lines of at most `width` cells: the text's own line breaks, then wrapping at
// blanks where possible.
std::vector<std::u32string> WrapText(const std::u32string& text, int width) {
    std::vector<std::u32string> lines;
    std::u32string line;
    auto flush = [&]() {
        lines.push_back(line);
        line.clear();
    };
    // The loop runs one step past the end, so that the last line is flushed by the same branch as
    // a line break.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == U'\n') {
            flush();
            continue;
        }
        if (text[i] == U'\r') continue;
        line.push_back(text[i]);
        // With a width of 10, "hello world" overflows at the "d": the last blank is at 5, so
        // "hello" is flushed, the blank is dropped and "world" starts the next line.
        if (CellWidth(line) > width) {
            size_t blank = line.find_last_of(U' ');
            std::u32string rest;
            // A blank at position 0 does not count, since breaking there would flush an empty
            // line.
            if (blank != std::u32string::npos && blank > 0) {
                rest = line.substr(blank + 1);
                line.resize(blank);
            } else {
                // A word longer than the line is cut: the character that overflowed starts the
                // next line.
                rest = std::u32string(1, line.back());
                line.pop_back();
            }
            flush();
            line = rest;
        }
    }
    while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

std::u32string IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONWARNING:
            return U"(!) ";
        case MB_ICONQUESTION:
            return U"(?) ";
        case MB_ICONERROR:
            return U"(x) ";
        case MB_ICONINFORMATION:
            return U"(i) ";
        default:
            return U"";
    }
}

}  // namespace

MessageBoxView::MessageBoxView(const TerminalScreen& base, const MessageBoxRecorder::Box& shown)
    : screen(base), box(shown), buttons(ButtonsOf(shown.type)) {
    int def = DefaultButtonOf(box.type);
    selected = static_cast<size_t>(std::find(buttons.begin(), buttons.end(), def) - buttons.begin());
}

int MessageBoxView::Run() {
    while (true) {
        CellCanvas canvas = screen.Compose();
        Draw(canvas);
        screen.Show(canvas);
        std::optional<TerminalKey> key = TerminalKey::Read(kKeyWaitMs);
        if (!key) continue;
        // The size is added before 1 is taken away because the index is unsigned: with 3 buttons,
        // Left from 0 gives (0 + 3 - 1) % 3 = 2.
        if (key->IsFunction(KEY_LEFT) || key->IsBackTab()) selected = (selected + buttons.size() - 1) % buttons.size();
        if (key->IsFunction(KEY_RIGHT) || key->IsTab()) selected = (selected + 1) % buttons.size();
        if (key->IsPress()) return buttons[selected];
        // Either case of a button's first letter answers at once; if two buttons share a letter,
        // the earlier one wins.
        for (int id : buttons) {
            std::string name = ButtonName(id);
            wint_t initial = static_cast<wint_t>(std::tolower(static_cast<unsigned char>(name[0])));
            if (key->IsChar(initial) || key->IsChar(static_cast<wint_t>(std::toupper(static_cast<int>(initial)))))
                return id;
        }
        if (key->IsEscape()) {
            if (HasButton(box.type, IDCANCEL)) return IDCANCEL;
            if (HasButton(box.type, IDNO)) return IDNO;
            return buttons.front();
        }
    }
}

void MessageBoxView::Draw(CellCanvas& canvas) const {
    std::u32string buttonLine;
    std::vector<std::pair<int, int>> buttonSpans;  // column, width
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i) buttonLine += U"   ";
        std::u32string b = U"[ " + Utf8ToCodePoints(ButtonName(buttons[i])) + U" ]";
        buttonSpans.push_back({CellWidth(buttonLine), CellWidth(b)});
        buttonLine += b;
    }
    // On 80 columns the text wraps at 74 - 4 = 70 cells; the floor of 20 keeps the wrapping width
    // at 16 or more on a narrow screen.
    int maxWidth = std::max(20, canvas.Columns() - 6);
    std::vector<std::u32string> lines =
        WrapText(IconOf(box.type) + platform::Utf16ToCodePoints(box.text), maxWidth - 4);
    int width = std::max({CellWidth(buttonLine) + 4, CellWidth(platform::Utf16ToCodePoints(box.caption)) + 8, 30});
    for (const auto& l : lines) width = std::max(width, CellWidth(l) + 4);
    width = std::min(width, canvas.Columns());
    // The five extra rows are the two of the frame, a blank one above the text, a blank one below
    // it and the buttons.
    int height = static_cast<int>(lines.size()) + 5;
    int top = std::max(0, (canvas.Rows() - height) / 2);
    int left = std::max(0, (canvas.Columns() - width) / 2);
    for (int r = 0; r < height; ++r) canvas.Fill(top + r, left, width, U' ');
    canvas.Frame(top, left, height, width, platform::Utf16ToCodePoints(box.caption), kLookBold);
    for (size_t i = 0; i < lines.size(); ++i) canvas.Put(top + 2 + static_cast<int>(i), left + 2, lines[i]);
    int buttonsLeft = left + (width - CellWidth(buttonLine)) / 2;
    int buttonsRow = top + height - 2;
    canvas.Put(buttonsRow, buttonsLeft, buttonLine);
    if (selected < buttonSpans.size())
        canvas.AddLook(buttonsRow, buttonsLeft + buttonSpans[selected].first, buttonSpans[selected].second,
                       kLookReverse);
}

}  // namespace larkspur
