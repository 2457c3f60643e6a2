/*
 * Runs the settings page in a curses terminal. RunTerminalFrontEnd sets up the session, the
 * terminal and a hidden window, then hands control to a loop that reads a key, acts on the
 * session, saves, takes a new snapshot of the page's controls and redraws. Drawing goes one way:
 * ComposeBase builds a canvas from the snapshot and the state, menus, prompts and boxes are laid
 * over it, and Blit copies it to the terminal. Message boxes come in through the hidden window and
 * are answered in a nested loop of their own.
 */
#include "host/larkspur/TerminalFrontEnd.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <curses.h>

#include "host/larkspur/CellCanvas.h"
#include "host/larkspur/LarkspurSession.h"
#include "host/larkspur/MessageBoxButtons.h"
#include "host/larkspur/PageRenderer.h"
#include "host/larkspur/TerminalGuard.h"
#include "host/larkspur/TextCells.h"
#include "platform/TextConversion.h"
#include "platform/platform.h"
#include "plugin/HostContext.h"
#include "plugin/PluginResults.h"

namespace larkspur {

namespace {

// Sent by the presenter thread to the front end's window: wParam is the box,
// the result its answer.
constexpr UINT kShowBoxMessage = WM_APP + 1;
constexpr const char16_t* kBoxWindowClass = u"LarkspurFrontEnd";
// The longest wait for a key; it also bounds how long posted messages and a quit request wait in
// an idle loop.
constexpr int kTickMs = 100;
// The title takes row 0 and row 1 stays blank. With the status and key lines at the bottom, 24
// rows leave 20 for the page.
constexpr int kPageTop = 2;
constexpr int kPageLeft = 2;

std::u32string U32(const std::string& utf8) { return ToCodePoints(platform::Utf8ToUtf16(utf8)); }

// The flag is part of the key's identity, because the two number ranges overlap: in ncurses
// KEY_DOWN is 258, which is also the code of a letter.
struct Key {
    bool function = false;  // a KEY_ code rather than a character
    wint_t code = 0;
};

// Answers false when the wait ends without a key, and leaves the caller's key untouched then.
bool ReadKey(Key& key, int timeoutMs) {
    timeout(timeoutMs);
    wint_t code = 0;
    int r = wget_wch(stdscr, &code);
    if (r == ERR) return false;
    key.function = r == KEY_CODE_YES;
    key.code = code;
    return true;
}

bool IsChar(const Key& k, wint_t c) { return !k.function && k.code == c; }
bool IsFunction(const Key& k, int code) { return k.function && static_cast<int>(k.code) == code; }
// Enter may come as a carriage return, a line feed or the keypad's function key.
bool IsEnter(const Key& k) { return IsChar(k, L'\r') || IsChar(k, L'\n') || IsFunction(k, KEY_ENTER); }
bool IsEscape(const Key& k) { return IsChar(k, 27); }
bool IsTab(const Key& k) { return IsChar(k, L'\t'); }
bool IsBackTab(const Key& k) { return IsFunction(k, KEY_BTAB); }

// Decides where Tab can stop: a shown and enabled control of a kind that the user can operate.
// Labels and the like are left out.
bool Focusable(const WindowInfo& w) {
    if (!w.shown || !w.enabled) return false;
    return w.kind == ControlKind::RadioButton || w.kind == ControlKind::CheckBox || w.kind == ControlKind::PushButton ||
           w.kind == ControlKind::ComboBox;
}

// Lines of at most `width` cells: the text's own line breaks, then wrapping at
// blanks where possible.
std::vector<std::u32string> WrapText(const std::u32string& text, int width) {
    std::vector<std::u32string> lines;
    std::u32string line;
    auto flush = [&]() {
        lines.push_back(line);
        line.clear();
    };
    // Going one step past the end flushes the last line too. An empty text therefore gives one
    // empty line, not none.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == U'\n') {
            flush();
            continue;
        }
        if (text[i] == U'\r') continue;
        line.push_back(text[i]);
        if (CellWidth(line) > width) {
            // With a width of 8, "Set the tone" overflows at the first "t" of "tone": the last
            // blank is at 7, so "Set the" is flushed and "t" begins the next line.
            size_t blank = line.find_last_of(U' ');
            std::u32string rest;
            if (blank != std::u32string::npos && blank > 0) {
                rest = line.substr(blank + 1);
                line.resize(blank);
            } else {
                // Without a usable blank the word is cut, and the overflowing character moves to
                // the next line.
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

// Holds the state of the user interface: the snapshot of controls, the focus, the open list, the
// progress and the status text. One object at a time can serve the box window, since the window
// procedure finds it through a single static pointer.
class FrontEnd {
public:
    FrontEnd(LarkspurSession& s, TerminalGuard& g) : session(s), guard(g) { current = this; }
    ~FrontEnd() {
        // The window goes first, while the pointer its procedure uses is still set.
        if (boxWindow) DestroyWindow(boxWindow);
        current = nullptr;
    }

    // The window has no size and is not shown; it exists to receive the message that carries a box
    // to the thread that created it.
    bool CreateBoxWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &FrontEnd::BoxWindowProc;
        wc.lpszClassName = kBoxWindowClass;
        RegisterClassW(&wc);  // a second registration in one process fails harmlessly
        boxWindow = CreateWindowExW(0, kBoxWindowClass, u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        return boxWindow != nullptr;
    }

    HWND BoxWindow() const { return boxWindow; }

    // --- the presenter thread's way in ------------------------------------------
    static LRESULT CALLBACK BoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kShowBoxMessage && current) {
            // wParam is a pointer to the sender's box. It stays valid because SendMessageW does
            // not return to the sender before this answer is given.
            return current->PresentBox(*reinterpret_cast<const MessageBoxRecorder::Box*>(wParam));
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    // While DoSet waits inside SendSetCommand the main loop does not turn, so a progress report
    // has to refresh and draw by itself.
    void OnProgress(int32_t percent) {
        // The clamp keeps both parts of the bar in DrawProgress from getting a negative length.
        progress = std::clamp(percent, 0, 100);
        Refresh();
        Draw();
    }

    void SetStatus(std::string text) { status = std::move(text); }

    // Each turn handles at most one key, lets the session work off what was posted, then saves,
    // refreshes and draws, so the screen shows the state after the key's effects. A plug-in's wish
    // to close ends the loop at once, ahead of these last three steps.
    int Loop() {
        Refresh();
        Draw();
        while (!quitting) {
            Key key;
            if (ReadKey(key, kTickMs)) {
                // A quit request is looked at when no key came within the wait, so keys already
                // typed are handled first.
                Handle(key);
            } else if (TerminalGuard::TakeQuitRequest()) {
                Quit();
            }
            session.PumpPosted();
            if (session.CloseRequested()) {
                closedByPlugin = true;
                break;
            }
            SaveData();
            Refresh();
            Draw();
        }
        return closedByPlugin ? kExitStartFailed : 0;
    }

private:
    // --- model ------------------------------------------------------------------
    void Refresh() {
        // Replaces the snapshot, which ends the life of pointers got from Find. The focus and the
        // open list are then checked against the new controls, since a command may have hidden or
        // disabled them.
        snapshot = session.Tree();
        session.PageBaseUnits(metrics.pixelsPerColumn, metrics.pixelsPerRow);
        std::vector<HWND> stops = FocusStops();
        auto isStop = [&](HWND h) { return h && std::find(stops.begin(), stops.end(), h) != stops.end(); };
        HWND real = GetFocus();
        // The real focus wins if it is on a control where Tab can stop. Otherwise the remembered
        // one is kept while it is still valid, and failing that the first stop is taken.
        if (isStop(real)) {
            focus = real;  // the page moved the focus itself (LoadSettings does)
        } else if (!isStop(focus)) {
            focus = stops.empty() ? nullptr : stops.front();
            if (focus) SetFocus(focus);
        }
        // A list whose combo box is gone, hidden or disabled must not go on taking the keys.
        if (openCombo && !isStop(openCombo)) openCombo = nullptr;
    }

    // The stops keep the order of the snapshot, which is thereby the order of Tab. A page that is
    // not shown has none.
    std::vector<HWND> FocusStops() const {
        std::vector<HWND> stops;
        if (!session.PageShown()) return stops;
        for (const WindowInfo& w : snapshot)
            if (w.kind != ControlKind::Page && Focusable(w)) stops.push_back(w.hwnd);
        return stops;
    }

    // The pointer leads into the snapshot and is good until the next Refresh; a null answer means
    // that the window is not in it.
    const WindowInfo* Find(HWND h) const {
        for (const WindowInfo& w : snapshot)
            if (w.hwnd == h) return &w;
        return nullptr;
    }

    void MoveFocus(int step) {
        std::vector<HWND> stops = FocusStops();
        if (stops.empty()) return;
        auto it = std::find(stops.begin(), stops.end(), focus);
        int index = it == stops.end() ? 0 : static_cast<int>(it - stops.begin());
        // Adding the count keeps the sum from going negative: with 5 stops, -1 from index 0 gives
        // (0 - 1 + 5) % 5 = 4. A lost focus counts as index 0.
        index = (index + step + static_cast<int>(stops.size())) % static_cast<int>(stops.size());
        focus = stops[static_cast<size_t>(index)];
        SetFocus(focus);
    }

    // Arrow keys in a group of radio buttons choose the neighbour, as in a
    // dialog: the radio buttons that follow one another form the group.
    void MoveInRadioGroup(int step) {
        std::vector<const WindowInfo*> group;
        int at = -1;
        bool inGroup = false;
        // Take radios A and B, a label, then C and D, with the focus on D: A and B are gathered,
        // the label ends their group, C clears the list and D is found at index 1. A shown control
        // of another kind, or a disabled radio, splits a group; a hidden one does not.
        for (const WindowInfo& w : snapshot) {
            bool radio = w.kind == ControlKind::RadioButton && Focusable(w);
            if (radio) {
                if (!inGroup) {
                    if (at >= 0) break;  // the focused radio's group has ended
                    group.clear();
                }
                inGroup = true;
                group.push_back(&w);
                if (w.hwnd == focus) at = static_cast<int>(group.size()) - 1;
            } else if (w.kind != ControlKind::Page && w.shown) {
                if (at >= 0) break;
                inGroup = false;
            }
        }
        if (at < 0 || group.size() < 2) return;
        // The ends do not wrap round: Down on the last radio button leaves the choice as it is.
        int target = std::clamp(at + step, 0, static_cast<int>(group.size()) - 1);
        if (target == at) return;
        focus = group[static_cast<size_t>(target)]->hwnd;
        SetFocus(focus);
        // Moving the focus does not choose the button by itself, so it is clicked as well.
        platform::ClickButton(focus);
        SetStatus("Chose \"" + CodePointsToUtf8(ToCodePoints(group[static_cast<size_t>(target)]->text)) + "\".");
    }

    // Enter or Space on the focused control: a combo box opens its list, and another control is
    // clicked. The status changes just when the click is reported as done.
    void Activate() {
        const WindowInfo* w = Find(focus);
        if (!w) return;
        if (w->kind == ControlKind::ComboBox) {
            OpenList(*w);
        } else if (platform::ClickButton(focus)) {
            std::string text = CodePointsToUtf8(ToCodePoints(w->text));
            SetStatus(w->kind == ControlKind::PushButton ? "Pressed \"" + text + "\"." : "Chose \"" + text + "\".");
        }
    }

    void OpenList(const WindowInfo& w) {
        if (w.items.empty()) {
            SetStatus("This list has no items.");
            return;
        }
        openCombo = w.hwnd;
        // A negative selection means that nothing is chosen yet; the highlight then starts on the
        // first item.
        openIndex = w.selection >= 0 ? w.selection : 0;
    }

    // Moving through the list changes just the highlight. The combo box itself is touched when
    // Enter or Space confirms, so Esc and Tab leave its selection alone.
    void HandleOpenList(const Key& key) {
        const WindowInfo* w = Find(openCombo);
        if (!w) {
            openCombo = nullptr;
            return;
        }
        int last = static_cast<int>(w->items.size()) - 1;
        if (IsFunction(key, KEY_UP)) {
            openIndex = std::max(0, openIndex - 1);
        } else if (IsFunction(key, KEY_DOWN)) {
            openIndex = std::min(last, openIndex + 1);
        } else if (IsFunction(key, KEY_HOME) || IsFunction(key, KEY_PPAGE)) {
            openIndex = 0;
        } else if (IsFunction(key, KEY_END) || IsFunction(key, KEY_NPAGE)) {
            openIndex = last;
        } else if (IsEnter(key) || IsChar(key, L' ')) {
            // The window and index are copied because the list is closed before the selection is
            // made; a redraw during the selection then shows no open list.
            HWND combo = openCombo;
            int index = openIndex;
            openCombo = nullptr;
            if (platform::SelectComboItemAsUser(combo, index)) {
                SetStatus("Chose \"" + CodePointsToUtf8(ToCodePoints(w->items[static_cast<size_t>(index)].text)) +
                          "\".");
            }
        } else if (IsEscape(key) || IsTab(key) || IsBackTab(key)) {
            openCombo = nullptr;
            // Tab closes the list and moves on in one key press; Esc closes it and stays.
            if (IsTab(key)) MoveFocus(1);
            if (IsBackTab(key)) MoveFocus(-1);
        }
    }

    void Handle(const Key& key) {
        // Nothing to do for a resize, because the loop composes the screen from the current size
        // after each key.
        if (IsFunction(key, KEY_RESIZE)) return;
        // An open list gets the keys first, so letters such as s or q do not act as commands until
        // it is closed.
        if (openCombo) {
            HandleOpenList(key);
            return;
        }
        const WindowInfo* w = Find(focus);
        if (IsTab(key)) {
            MoveFocus(1);
        } else if (IsBackTab(key)) {
            MoveFocus(-1);
        } else if (IsFunction(key, KEY_UP) || IsFunction(key, KEY_LEFT) || IsFunction(key, KEY_DOWN) ||
                   IsFunction(key, KEY_RIGHT)) {
            // Up and Left step back, Down and Right step forward. In a radio group they choose, on
            // a combo box Up and Down open the list, and elsewhere they move the focus.
            int step = IsFunction(key, KEY_UP) || IsFunction(key, KEY_LEFT) ? -1 : 1;
            if (w && w->kind == ControlKind::RadioButton) {
                MoveInRadioGroup(step);
            } else if (w && w->kind == ControlKind::ComboBox &&
                       (IsFunction(key, KEY_UP) || IsFunction(key, KEY_DOWN))) {
                OpenList(*w);
            } else {
                MoveFocus(step);
            }
        } else if (IsEnter(key) || IsChar(key, L' ')) {
            Activate();
        } else if (IsChar(key, L's') || IsChar(key, L'S') || IsFunction(key, KEY_F(5))) {
            DoSet();
        } else if (IsChar(key, L'm') || IsChar(key, L'M') || IsFunction(key, KEY_F(10))) {
            RunMenu();
        } else if (IsChar(key, L'q') || IsChar(key, L'Q')) {
            Quit();
        } else {
            SetStatus("Keys: Tab moves, Space or Enter presses, s sets, m opens the menu, q quits.");
        }
    }

    // --- actions --------------------------------------------------------------
    void BeginAction() {
        boxesShown = 0;
        lastBoxText.clear();
    }

    std::string FirstBoxLine() const {
        std::u32string text = ToCodePoints(lastBoxText);
        size_t nl = text.find(U'\n');
        return CodePointsToUtf8(nl == std::u32string::npos ? text : text.substr(0, nl));
    }

    // Runs Set and turns its outcome into one status line. A command that could not be sent, one
    // that stored, one that failed with a box and one that ended silently are told apart, in that
    // order.
    void DoSet() {
        if (!session.PageShown()) {
            SetStatus("The page is not shown; show it from the menu (m) first.");
            return;
        }
        BeginAction();
        // Zero makes ComposeBase draw the progress box, and the Draw that follows shows it before
        // the long call begins; -1 afterwards takes it away.
        progress = 0;
        Draw();
        std::string error;
        bool stored = false;
        bool sent = session.SendSetCommand(error, stored);
        progress = -1;
        if (!sent) {
            SetStatus("Set could not start: " + error + ".");
        } else if (stored) {
            SetStatus(session.Options().modeWord == kModeWordStoreOnly
                          ? "Set: the settings are stored (this mode does not write them to the printer)."
                          : "Set: the printer took the settings, and they are stored.");
        } else if (boxesShown > 0) {
            SetStatus("Set failed: " + FirstBoxLine() + " Nothing was stored.");
        } else {
            SetStatus("Set ended without storing the settings.");
        }
    }

    // Whether anything was saved is found by comparing the record before and after, as the result
    // of the menu change does not tell. The parameter hides the member of the same name, hence the
    // explicit this below.
    void LeavePage(bool quitting) {
        BeginAction();
        std::vector<uint8_t> before = session.Record();
        int32_t r = session.ChangeMenuState(MenuState::kLeave);
        bool saved = session.Record() != before;
        // The user may refuse to leave; the member stays false then, which also calls off a quit.
        if (r == PluginResult::kUserStays) {
            SetStatus("You chose to stay on the page.");
        } else if (r == 0) {
            SetStatus(saved ? "Left the page; the edited settings are stored." : "Left the page; nothing had changed.");
            if (quitting) this->quitting = true;
        } else {
            SetStatus("Leaving the page answered " + std::to_string(r) + ".");
            // An unexpected answer is shown but does not hold up a quit, so the user is not kept
            // in the utility.
            if (quitting) this->quitting = true;
        }
    }

    // A shown page is left first, which gives the plug-in its chance to ask about edits; without a
    // page the loop can end right away.
    void Quit() {
        if (session.PageShown()) {
            LeavePage(true);
        } else {
            quitting = true;
        }
    }

    void ShowPage() {
        int32_t r = session.ChangeMenuState(MenuState::kShow);
        SetStatus(r == PluginResult::kPageOk ? "The page is shown with the stored settings."
                                             : "Showing the page answered " + std::to_string(r) + ".");
        // Dropping the remembered focus lets the next Refresh take the page's own focus, or else
        // the first stop.
        focus = nullptr;
    }

    void Export() {
        std::optional<std::string> file = Prompt("Export the settings to the JSON file: ", lastFile);
        if (!file) return;
        // The name is kept even if the action fails, and is shared with Import, so the next prompt
        // suggests it again.
        lastFile = *file;
        int32_t result = 0;
        std::string error;
        // A false answer carries an error text. A true one may still bring a result other than
        // kPageOk, which is shown along with the name of the saved file.
        if (session.Export(*file, result, error)) {
            SetStatus(result == PluginResult::kPageOk
                          ? "Exported the settings to " + *file + "."
                          : "Export answered " + std::to_string(result) + "; " + *file + " was saved.");
        } else {
            SetStatus("Export failed: " + error);
        }
    }

    void Import() {
        std::optional<std::string> file = Prompt("Import the settings from the JSON file: ", lastFile);
        if (!file) return;
        lastFile = *file;
        int32_t result = 0;
        std::string error;
        // Here too the call can fail outright, or work and yet report that the file was not
        // accepted; in the second case the stored settings stay as they were.
        if (!session.ImportAndShow(*file, result, error)) {
            SetStatus("Import failed: " + error);
        } else if (result == PluginResult::kPageOk) {
            SetStatus("Imported the settings from " + *file + "; they are stored and shown.");
        } else {
            SetStatus(*file + " does not hold every buzzer setting (result " + std::to_string(result) +
                      "); the stored settings were kept.");
        }
    }

    void ReadPrinterSettings() {
        std::vector<uint8_t> before = session.Record();
        int32_t r = session.ReadPrinterSettings();
        if (r == PluginResult::kPageOk) {
            // The stored record has just been read anew, so the page is reloaded to show it; the
            // comparison with the earlier record comes after that.
            session.CallFunction(FunctionCode::kReload, 0);
            SetStatus(session.Record() != before
                          ? "Read the settings from the batch-save store; they are stored and shown."
                          : "Read the settings from the batch-save store; they match the stored ones.");
        } else {
            SetStatus("The batch-save store does not hold every buzzer setting (result " + std::to_string(r) +
                      "); nothing was stored. Import a file first.");
        }
    }

    void Reload() {
        session.CallFunction(FunctionCode::kReload, 0);
        // The focus is chosen afresh after a reload, as when the page is first shown.
        focus = nullptr;
        SetStatus("Reloaded the page from the stored settings.");
    }

    void Commit() {
        // Kept for the comparison below: a commit that succeeds may have found nothing to store.
        std::vector<uint8_t> before = session.Record();
        int32_t r = session.CallFunction(FunctionCode::kBatchCommit, 0);
        if (r != PluginResult::kPageOk) {
            SetStatus("Commit answered " + std::to_string(r) + ".");
        } else {
            SetStatus(session.Record() != before ? "Committed: the edited settings are stored."
                                                 : "Committed: nothing had changed.");
        }
    }

    // Runs the menu in its own loop until an item is chosen or the menu is closed. The chosen
    // action runs to its end in here, and the main loop then saves and redraws.
    void RunMenu() {
        struct Item {
            std::string label;
            std::function<void()> action;
        };
        // Read once and captured by value, so that the first item's action matches its label.
        bool shown = session.PageShown();
        std::vector<Item> items = {
            {shown ? "Leave the page (menu state 1)" : "Show the page (menu state 2)",
             [this, shown]() { shown ? LeavePage(false) : ShowPage(); }},
            {"Export settings to a JSON file...", [this]() { Export(); }},
            {"Import settings from a JSON file...", [this]() { Import(); }},
            {"Read printer settings (from the store)", [this]() { ReadPrinterSettings(); }},
            {"Reload the page (code 49)", [this]() { Reload(); }},
            {"Commit the page (code 50)", [this]() { Commit(); }},
            {"Quit", [this]() { Quit(); }},
        };
        int selected = 0;
        while (true) {
            CellCanvas canvas = ComposeBase();
            int width = 0;
            // The six extra cells hold the number and its blank, the two sides of the frame and a
            // margin at each side.
            for (const Item& i : items) width = std::max(width, CellWidth(U32(i.label)) + 6);
            int top = kPageTop, left = kPageLeft + 2;
            int height = static_cast<int>(items.size()) + 2;
            for (int r = 0; r < height; ++r) canvas.Fill(top + r, left, width, U' ');
            canvas.Frame(top, left, height, width, U"Menu", kLookBold);
            for (size_t i = 0; i < items.size(); ++i) {
                std::u32string line = U32(std::to_string(i + 1) + " " + items[i].label);
                canvas.Put(top + 1 + static_cast<int>(i), left + 2, line,
                           static_cast<int>(i) == selected ? kLookReverse : kLookPlain, width - 3);
            }
            Blit(canvas);
            Key key;
            if (!ReadKey(key, kTickMs)) {
                // The main loop stands still while the menu is open, so quit requests have to be
                // looked at here as well. The menu closes even if the user then decides to stay.
                if (TerminalGuard::TakeQuitRequest()) {
                    Quit();
                    return;
                }
                continue;
            }
            if (IsFunction(key, KEY_UP)) selected = std::max(0, selected - 1);
            if (IsFunction(key, KEY_DOWN)) selected = std::min(static_cast<int>(items.size()) - 1, selected + 1);
            if (IsEscape(key) || IsChar(key, L'm') || IsFunction(key, KEY_F(10))) return;
            // Digits choose directly: with seven items "1" to "7" are taken, and "3" gives index
            // 2, the import.
            if (!key.function && key.code >= L'1' && key.code < L'1' + static_cast<wint_t>(items.size())) {
                selected = static_cast<int>(key.code - L'1');
                BeginAction();
                items[static_cast<size_t>(selected)].action();
                return;
            }
            if (IsEnter(key) || IsChar(key, L' ')) {
                BeginAction();
                items[static_cast<size_t>(selected)].action();
                return;
            }
        }
    }

    // A line of text typed on the status line; empty optional for Esc.
    std::optional<std::string> Prompt(const std::string& label, const std::string& initial) {
        // Works on code points rather than UTF-8 bytes, so that Backspace removes a whole code
        // point.
        std::u32string text = U32(initial);
        // The cursor is shown for typing; each way out of the loop has to hide it again.
        curs_set(1);
        while (true) {
            CellCanvas canvas = ComposeBase();
            int row = canvas.Rows() - 2;
            canvas.Fill(row, 0, canvas.Columns(), U' ');
            int used = canvas.Put(row, 1, U32(label), kLookBold);
            // Show the end of a long name.
            std::u32string shown = text;
            // On 80 columns a label of 38 cells leaves 39: the text covers columns 39 to 77, and
            // the cursor at 78 is still on the row.
            int room = canvas.Columns() - used - 3;
            while (CellWidth(shown) > room && !shown.empty()) shown.erase(shown.begin());
            canvas.Put(row, 1 + used, shown, kLookUnderline);
            canvas.Fill(canvas.Rows() - 1, 0, canvas.Columns(), U' ', kLookReverse);
            canvas.Put(canvas.Rows() - 1, 1, U"Enter confirm   Esc cancel   Backspace delete", kLookReverse);
            Blit(canvas);
            // Blit moves the cursor as it writes cells, so the cursor is placed after it and needs
            // a refresh of its own.
            move(row, std::min(canvas.Columns() - 1, 1 + used + CellWidth(shown)));
            refresh();
            Key key;
            if (!ReadKey(key, kTickMs)) continue;
            if (IsEscape(key)) {
                curs_set(0);
                SetStatus("Cancelled.");
                return std::nullopt;
            }
            if (IsEnter(key)) {
                curs_set(0);
                std::string result = CodePointsToUtf8(text);
                // An empty name is treated like a cancelled prompt, so callers that get a text can
                // rely on its not being empty.
                if (result.empty()) {
                    SetStatus("No file given; nothing was done.");
                    return std::nullopt;
                }
                return result;
            }
            // Terminals differ in what Backspace sends. This test comes before the one for
            // ordinary characters, which would otherwise take 127 as text.
            if (IsFunction(key, KEY_BACKSPACE) || IsChar(key, 127) || IsChar(key, 8)) {
                if (!text.empty()) text.pop_back();
            } else if (IsChar(key, 21)) {  // Ctrl-U
                text.clear();
            } else if (!key.function && key.code >= 0x20) {
                text.push_back(static_cast<char32_t>(key.code));
            }
        }
    }

    // --- message boxes -----------------------------------------------------------
    int PresentBox(const MessageBoxRecorder::Box& box) {
        ++boxesShown;
        lastBoxText = box.text;
        std::vector<int> buttons = ButtonsOf(box.type);
        int def = DefaultButtonOf(box.type);
        size_t selected = static_cast<size_t>(std::find(buttons.begin(), buttons.end(), def) - buttons.begin());
        while (true) {
            CellCanvas canvas = ComposeBase();
            DrawBox(canvas, box, buttons, selected);
            Blit(canvas);
            Key key;
            // A wait without a key draws again. Quit requests are not looked at here, so the box
            // stays until a key answers it.
            if (!ReadKey(key, kTickMs)) continue;
            if (IsFunction(key, KEY_LEFT) || IsBackTab(key))
                selected = (selected + buttons.size() - 1) % buttons.size();
            if (IsFunction(key, KEY_RIGHT) || IsTab(key)) selected = (selected + 1) % buttons.size();
            if (IsEnter(key) || IsChar(key, L' ')) return buttons[selected];
            // A button named "Yes" answers to both y and Y without being selected first; for a
            // shared letter the first button wins.
            for (int id : buttons) {
                std::string name = ButtonName(id);
                wint_t initial = static_cast<wint_t>(std::tolower(static_cast<unsigned char>(name[0])));
                if (IsChar(key, initial) || IsChar(key, static_cast<wint_t>(std::toupper(static_cast<int>(initial)))))
                    return id;
            }
            if (IsEscape(key)) {
                // Escape never agrees to anything: Cancel, else No, else the only button.
                if (HasButton(box.type, IDCANCEL)) return IDCANCEL;
                if (HasButton(box.type, IDNO)) return IDNO;
                return buttons.front();
            }
        }
    }

    void DrawBox(CellCanvas& canvas, const MessageBoxRecorder::Box& box, const std::vector<int>& buttons,
                 size_t selected) {
        std::u32string icon;
        switch (box.type & MB_ICONMASK) {
            case MB_ICONWARNING:
                icon = U"(!) ";
                break;
            case MB_ICONQUESTION:
                icon = U"(?) ";
                break;
            case MB_ICONERROR:
                icon = U"(x) ";
                break;
            case MB_ICONINFORMATION:
                icon = U"(i) ";
                break;
            default:
                break;
        }
        std::u32string buttonLine;
        std::vector<std::pair<int, int>> buttonSpans;  // column, width
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (i) buttonLine += U"   ";
            std::u32string b = U"[ " + U32(ButtonName(buttons[i])) + U" ]";
            // The span is relative to the button line: after "[ Yes ]" with 7 cells and a gap of
            // 3, "[ No ]" begins at 10 and is 6 wide. The selected one is highlighted from these
            // numbers.
            buttonSpans.push_back({CellWidth(buttonLine), CellWidth(b)});
            buttonLine += b;
        }
        // On 80 columns the box is at most 74 wide for its text, which wraps at 70. The floor of
        // 20 keeps the wrapping width from shrinking to nothing.
        int maxWidth = std::max(20, canvas.Columns() - 6);
        std::vector<std::u32string> lines = WrapText(icon + ToCodePoints(box.text), maxWidth - 4);
        // The widest of the button line, the caption and 30 cells sets the width; the text lines
        // may widen it, and the screen limits it in the end.
        int width = std::max({CellWidth(buttonLine) + 4, CellWidth(ToCodePoints(box.caption)) + 8, 30});
        for (const auto& l : lines) width = std::max(width, CellWidth(l) + 4);
        width = std::min(width, canvas.Columns());
        // Three lines of text give 8 rows: text in rows 2 to 4, a blank row 5, the buttons in row
        // 6 and the frame in rows 0 and 7.
        int height = static_cast<int>(lines.size()) + 5;
        int top = std::max(0, (canvas.Rows() - height) / 2);
        int left = std::max(0, (canvas.Columns() - width) / 2);
        for (int r = 0; r < height; ++r) canvas.Fill(top + r, left, width, U' ');
        canvas.Frame(top, left, height, width, ToCodePoints(box.caption), kLookBold);
        for (size_t i = 0; i < lines.size(); ++i) canvas.Put(top + 2 + static_cast<int>(i), left + 2, lines[i]);
        int buttonsLeft = left + (width - CellWidth(buttonLine)) / 2;
        int buttonsRow = top + height - 2;
        canvas.Put(buttonsRow, buttonsLeft, buttonLine);
        if (selected < buttonSpans.size())
            canvas.AddLook(buttonsRow, buttonsLeft + buttonSpans[selected].first, buttonSpans[selected].second,
                           kLookReverse);
    }

    // Called just while the progress is 0 or more; the value -1 stands for no box.
    void DrawProgress(CellCanvas& canvas) {
        int width = std::min(canvas.Columns(), 50);
        int height = 6;
        int top = std::max(0, (canvas.Rows() - height) / 2);
        int left = std::max(0, (canvas.Columns() - width) / 2);
        for (int r = 0; r < height; ++r) canvas.Fill(top + r, left, width, U' ');
        canvas.Frame(top, left, height, width, U"Set", kLookBold);
        canvas.Put(top + 2, left + 2, U"Writing the settings to the printer...", kLookPlain, width - 4);
        int barWidth = width - 12;
        // Rounded down: at 25 percent of 38 cells, 9 are filled, so the bar is not full before
        // 100.
        int filled = barWidth * progress / 100;
        std::u32string bar = U"[" + std::u32string(static_cast<size_t>(filled), U'#') +
                             std::u32string(static_cast<size_t>(barWidth - filled), U' ') + U"]";
        // The text takes 6 cells for any value up to 100. With the 38 cells and two brackets that
        // makes 46, the inner width of a box of 50.
        char percent[16];
        std::snprintf(percent, sizeof percent, " %3d %%", progress);
        canvas.Put(top + 3, left + 2, bar + U32(percent));
    }

    // --- drawing -------------------------------------------------------------------
    CellCanvas ComposeBase() {
        // The size is read at each call, so a resized terminal is followed; at least one row and
        // column keep the canvas from being empty.
        int rows = std::max(LINES, 1), columns = std::max(COLS, 1);
        CellCanvas canvas(rows, columns);
        // Title bar.
        canvas.Fill(0, 0, columns, U' ', kLookReverse);
        canvas.Put(0, 1, ToCodePoints(kUtilityName) + U" - Buzzer settings", kLookReverse | kLookBold);
        std::u32string right = U32(session.PrinterDescription());
        int rightWidth = CellWidth(right);
        // The printer's description is left out when it would crowd the title: on 80 columns it is
        // shown up to a width of 41.
        if (rightWidth + 38 < columns) canvas.Put(0, columns - rightWidth - 1, right, kLookReverse);

        int pageRows = rows - kPageTop - 2;
        if (session.PageShown()) {
            CellRect extent = PageExtent(snapshot, metrics);
            // Scroll so that the focused control, and an open list below it,
            // are in view on a small terminal.
            int offset = 0, offsetX = 0;
            // An open list matters more than the focus for scrolling, since its items reach
            // further down.
            HWND target = openCombo ? openCombo : focus;
            const WindowInfo* w = Find(target);
            if (w && (extent.height > pageRows || extent.width + kPageLeft > columns)) {
                CellRect r = ToCellRect(w->rect, metrics, w->kind);
                // A control in row 25 with no open list has its bottom at 26; with 20 page rows
                // the offset is 6 and the control lands in the last one, 19. An open list adds its
                // height.
                int bottom = r.row + (openCombo ? OpenListHeight(w->items.size()) + 1 : 1);
                if (bottom > pageRows) offset = bottom - pageRows;
                // At least 8 cells of width are counted. A control at column 74, 10 wide, ends at
                // 86 on 80 columns, so the page moves 7 to the left and one column stays free.
                int right = kPageLeft + r.column + std::max(r.width, 8);
                if (right > columns) offsetX = right - columns + 1;
            }
            // The page gets a canvas of its own, so that parts scrolled out of view do not run
            // into the title or the status line.
            CellCanvas page(std::max(pageRows, 1), columns);
            RenderState state;
            state.focus = focus;
            state.openCombo = openCombo;
            state.openIndex = openIndex;
            RenderPage(snapshot, metrics, state, page, -offset, kPageLeft - offsetX);
            for (int r = 0; r < page.Rows(); ++r) {
                for (int c = 0; c < columns; ++c) {
                    const Cell& cell = page.At(r, c);
                    // The second half of a wide character is skipped here; the limit of 2 in the
                    // Put below lets the first half cover both cells.
                    if (cell.continuation) continue;
                    canvas.Put(kPageTop + r, c, std::u32string(1, cell.ch), cell.look, 2);
                }
            }
        } else {
            canvas.Put(kPageTop + 1, kPageLeft, U"The buzzer settings page is not shown.");
            canvas.Put(kPageTop + 2, kPageLeft, U"Press m and choose \"Show the page\" to bring it back.");
        }

        canvas.Put(rows - 2, 1, U32(status));
        canvas.Fill(rows - 1, 0, columns, U' ', kLookReverse);
        canvas.Put(rows - 1, 1, U"Tab move  Space/Enter press  Arrows choose  s Set  m Menu  q Quit", kLookReverse);
        // Comes last, so that the progress box lies over the page.
        if (progress >= 0) DrawProgress(canvas);
        return canvas;
    }

    void Draw() { Blit(ComposeBase()); }

    // On a terminal without UTF-8 the frame lines become "-", "|" and "+", and other characters
    // beyond ASCII become a question mark.
    char32_t Displayable(char32_t c) const {
        if (guard.Utf8()) return c;
        switch (c) {
            case U'─':
                return U'-';
            case U'│':
                return U'|';
            case U'┌':
            case U'┐':
            case U'└':
            case U'┘':
                return U'+';
            default:
                return c < 0x80 ? c : U'?';
        }
    }

    void Blit(const CellCanvas& canvas) {
        // Both the canvas and the current terminal size limit the loops, as the terminal may have
        // been resized since the canvas was composed.
        for (int r = 0; r < canvas.Rows() && r < LINES; ++r) {
            for (int c = 0; c < canvas.Columns() && c < COLS; ++c) {
                if (r == LINES - 1 && c == COLS - 1) continue;  // writing there would scroll
                const Cell& cell = canvas.At(r, c);
                // Curses fills the second cell of a wide character itself; writing to it would
                // destroy the character.
                if (cell.continuation) continue;
                attr_t attrs = A_NORMAL;
                if (cell.look & kLookBold) attrs |= A_BOLD;
                if (cell.look & kLookDim) attrs |= A_DIM;
                if (cell.look & kLookReverse) attrs |= A_REVERSE;
                if (cell.look & kLookUnderline) attrs |= A_UNDERLINE;
                // setcchar wants a zero-terminated string, even for one character.
                wchar_t text[2] = {static_cast<wchar_t>(Displayable(cell.ch)), 0};
                cchar_t cc;
                setcchar(&cc, text, attrs, 0, nullptr);
                mvadd_wch(r, c, &cc);
            }
        }
        // Curses sends just the cells that changed, so redrawing everything at each tick stays
        // cheap.
        refresh();
    }

    // Called once in each full turn of the loop. The status is replaced on failure alone, so an
    // action's message normally survives the save.
    void SaveData() {
        std::string error;
        if (!session.Persist(error)) SetStatus(error);
    }

    // The window procedure is static and is given no object, so it reaches the front end through
    // this pointer.
    static inline FrontEnd* current = nullptr;

    LarkspurSession& session;
    TerminalGuard& guard;
    HWND boxWindow = nullptr;
    std::vector<WindowInfo> snapshot;
    CellMetrics metrics;
    // The focus as the front end shows it; Refresh brings it in line with the real one.
    HWND focus = nullptr;
    HWND openCombo = nullptr;
    // Has a meaning just while openCombo is set.
    int openIndex = -1;
    // From 0 to 100 while Set runs; -1 hides the progress box.
    int progress = -1;
    std::string status;
    std::string lastFile = "buzzer-settings.json";
    int boxesShown = 0;
    std::u16string lastBoxText;
    bool quitting = false;
    bool closedByPlugin = false;
};

}  // namespace

// Sets up in a fixed order: the terminal, the box window, the two callbacks, then the session's
// start, since a box may come up while it starts. The session is declared before the guard and the
// front end, so it outlives both.
int RunTerminalFrontEnd(const LarkspurOptions& options) {
    LarkspurSession session(options);
    std::string error;
    int status = 0;
    {
        TerminalGuard guard;
        if (!guard.Active()) {
            std::fprintf(stderr, "larkspur: %s\n", guard.Error());
            return kExitStartFailed;
        }
        FrontEnd front(session, guard);
        if (!front.CreateBoxWindow()) {
            // The terminal is restored before the message is printed, because the guard is still
            // alive here and the text would otherwise go onto the curses screen.
            TerminalGuard::Restore();
            std::fprintf(stderr, "larkspur: cannot create the front end's window\n");
            return kExitStartFailed;
        }
        HWND boxWindow = front.BoxWindow();
        // The callback captures the window handle and not the front end. SendMessageW waits for
        // the answer, so the reference to the box holds all the while.
        session.SetMessageBoxHandler([boxWindow](const MessageBoxRecorder::Box& box) {
            // The presenter thread hands the box to the user-interface thread,
            // the only one that draws.
            LRESULT answer = SendMessageW(boxWindow, kShowBoxMessage, reinterpret_cast<WPARAM>(&box), 0);
            // Zero is no button's id; it comes back when the window did not present the box, and
            // the default button then answers.
            return answer != 0 ? static_cast<int>(answer) : DefaultButtonOf(box.type);
        });
        session.SetProgressListener([&front](int32_t percent) { front.OnProgress(percent); });
        front.SetStatus("Starting...");
        if (!session.Start(error)) {
            // From here on boxes are answered with their default button, so Shutdown does not wait
            // for a user.
            session.SetMessageBoxHandler([](const MessageBoxRecorder::Box& box) { return DefaultButtonOf(box.type); });
            session.Shutdown();
            TerminalGuard::Restore();
            std::fprintf(stderr, "larkspur: %s\n", error.c_str());
            return kExitStartFailed;
        }
        front.SetStatus(session.FirstRun()
                            ? "First run: the plug-in's default settings are stored in " + session.DataPath() + "."
                            : "The settings stored in " + session.DataPath() + " are shown.");
        status = front.Loop();
        // The listener refers to the front end, which ends with this block, so it is removed
        // first; the box handler is replaced for the same reason of order before Shutdown.
        session.SetProgressListener({});
        session.SetMessageBoxHandler([](const MessageBoxRecorder::Box& box) { return DefaultButtonOf(box.type); });
        session.Shutdown();
    }
    // Failed starts have returned above, and the loop answers nonzero just when the plug-in asked
    // to close. The guard's block has ended, so the message follows the page's last screen.
    if (status != 0) std::fprintf(stderr, "larkspur: the plug-in closed the utility\n");
    return status;
}

}  // namespace larkspur
