// The terminal's hold on the page: its snapshot, the focused control and an open combo list, moved by keys.
#include "host/terminal/PageNavigator.h"

#include <algorithm>

#include "host/session/TextCells.h"
#include "host/session/UtilityTexts.h"
#include "platform/TextConversion.h"
#include "platform/platform.h"

namespace larkspur {

namespace {

// Static texts, frames and kinds the page does not know are never stops, and a hidden or disabled
// control loses its place until a later snapshot shows it usable.
bool Focusable(const WindowInfo& w) {
    if (!w.shown || !w.enabled) return false;
    return w.kind == ControlKind::RadioButton || w.kind == ControlKind::CheckBox || w.kind == ControlKind::PushButton ||
           w.kind == ControlKind::ComboBox;
}

// Marks the key as an edit, which Handled does not; check boxes come through here as well as radio
// buttons and list items.
PageNavigator::KeyResult Chose(const std::u16string& text) {
    PageNavigator::KeyResult result;
    result.handled = true;
    result.edited = true;
    result.status = Tr(UiText::kChose, {platform::Utf16ToUtf8(text)});
    return result;
}

PageNavigator::KeyResult Handled(std::optional<std::string> status = std::nullopt) {
    PageNavigator::KeyResult result;
    result.handled = true;
    result.status = std::move(status);
    return result;
}

}  // namespace

PageNavigator::PageNavigator(LarkspurSession& pageSession) : session(pageSession) {}

// Run this after anything that may have changed the page: the other methods work from the snapshot
// taken here, not from the live windows.
void PageNavigator::Refresh() {
    snapshot = session.Tree();
    session.PageBaseUnits(metrics.pixelsPerColumn, metrics.pixelsPerRow);
    std::vector<HWND> stops = FocusStops();
    auto isStop = [&](HWND h) { return h && std::find(stops.begin(), stops.end(), h) != stops.end(); };
    HWND real = GetFocus();
    if (isStop(real)) {
        focus = real;  // the page moved the focus itself (LoadSettings does)
    } else if (!isStop(focus)) {
        // The held control was hidden, disabled or forgotten, so the first stop takes over; with
        // no stops the focus becomes null and the platform's focus is left alone.
        focus = stops.empty() ? nullptr : stops.front();
        if (focus) SetFocus(focus);
    }
    // A list cannot stay open over a combo box that is no longer a stop, or it would go on taking
    // every key.
    if (openCombo && !isStop(openCombo)) openCombo = nullptr;
}

RenderState PageNavigator::View() const {
    RenderState state;
    state.focus = focus;
    state.openCombo = openCombo;
    state.openIndex = openIndex;
    return state;
}

// Snapshot order is the tab order. While the page is not shown there are no stops, which also
// makes Refresh drop the focus and any open list.
std::vector<HWND> PageNavigator::FocusStops() const {
    std::vector<HWND> stops;
    if (!session.PageShown()) return stops;
    for (const WindowInfo& w : snapshot)
        if (w.kind != ControlKind::Page && Focusable(w)) stops.push_back(w.hwnd);
    return stops;
}

// The pointer leads into the snapshot and is good only until the next Refresh replaces it.
const WindowInfo* PageNavigator::Find(HWND h) const {
    for (const WindowInfo& w : snapshot)
        if (w.hwnd == h) return &w;
    return nullptr;
}

void PageNavigator::MoveFocus(int step) {
    std::vector<HWND> stops = FocusStops();
    if (stops.empty()) return;
    auto it = std::find(stops.begin(), stops.end(), focus);
    int index = it == stops.end() ? 0 : static_cast<int>(it - stops.begin());
    // Adding the size before the remainder keeps a step back from the first stop positive: with 5
    // stops, (0 - 1 + 5) % 5 = 4, the last one.
    index = (index + step + static_cast<int>(stops.size())) % static_cast<int>(stops.size());
    focus = stops[static_cast<size_t>(index)];
    SetFocus(focus);
}

// Arrow keys in a group of radio buttons choose the neighbour, as in a
// dialog: the radio buttons that follow one another form the group.
PageNavigator::KeyResult PageNavigator::MoveInRadioGroup(int step) {
    std::vector<const WindowInfo*> group;
    int at = -1;
    bool inGroup = false;
    for (const WindowInfo& w : snapshot) {
        bool radio = w.kind == ControlKind::RadioButton && Focusable(w);
        if (radio) {
            if (!inGroup) {
                // A group begins afresh at each radio button that follows another shown control.
                // With A, B, a label, then C, D and the focus on C, the group is cleared at C and
                // ends as C, D, with at = 0.
                if (at >= 0) break;  // the focused radio's group has ended
                group.clear();
            }
            inGroup = true;
            group.push_back(&w);
            if (w.hwnd == focus) at = static_cast<int>(group.size()) - 1;
        } else if (w.kind != ControlKind::Page && w.shown) {
            // A shown control of another kind, or a disabled radio button, ends the run; hidden
            // windows are passed over and do not split it.
            if (at >= 0) break;
            inGroup = false;
        }
    }
    if (at < 0 || group.size() < 2) return Handled();
    // Clamped, not wrapped: an arrow past either end stays put and clicks nothing, so it does not
    // count as an edit.
    int target = std::clamp(at + step, 0, static_cast<int>(group.size()) - 1);
    if (target == at) return Handled();
    focus = group[static_cast<size_t>(target)]->hwnd;
    SetFocus(focus);
    platform::ClickButton(focus);
    return Chose(group[static_cast<size_t>(target)]->text);
}

PageNavigator::KeyResult PageNavigator::Activate() {
    const WindowInfo* w = Find(focus);
    if (!w) return Handled();
    if (w->kind == ControlKind::ComboBox) return Handled(OpenList(*w));
    // The snapshot goes with the click: a button may hide or show others.
    const WindowInfo pressed = *w;
    // A click that does not go through still uses up the key, but reports neither a press nor an
    // edit.
    if (!platform::ClickButton(focus)) return Handled();
    if (pressed.kind == ControlKind::PushButton) {
        KeyResult result = Handled(Tr(UiText::kPressed, {platform::Utf16ToUtf8(pressed.text)}));
        result.pressed = pressed.id;
        return result;
    }
    return Chose(pressed.text);
}

std::optional<std::string> PageNavigator::OpenList(const WindowInfo& w) {
    if (w.items.empty()) return Tr(UiText::kListEmpty);
    openCombo = w.hwnd;
    // With nothing selected (a negative selection) the highlight starts on the first item.
    openIndex = w.selection >= 0 ? w.selection : 0;
    return std::nullopt;
}

// Every key ends here while a list is open, even one that does nothing, so none reaches the
// caller's own shortcuts.
PageNavigator::KeyResult PageNavigator::HandleOpenList(const TerminalKey& key) {
    const WindowInfo* w = Find(openCombo);
    if (!w) {
        openCombo = nullptr;
        return Handled();
    }
    int last = static_cast<int>(w->items.size()) - 1;
    if (key.IsFunction(KEY_UP)) {
        openIndex = std::max(0, openIndex - 1);
    } else if (key.IsFunction(KEY_DOWN)) {
        openIndex = std::min(last, openIndex + 1);
    } else if (key.IsFunction(KEY_HOME) || key.IsFunction(KEY_PPAGE)) {
        openIndex = 0;
    } else if (key.IsFunction(KEY_END) || key.IsFunction(KEY_NPAGE)) {
        openIndex = last;
    } else if (key.IsPress()) {
        HWND combo = openCombo;
        int index = openIndex;
        // The list is closed, and its box, index and text are put aside, before the selection is
        // made; if the selection fails, the list stays closed and no edit is reported.
        openCombo = nullptr;
        const std::u16string text = w->items[static_cast<size_t>(index)].text;
        if (platform::SelectComboItemAsUser(combo, index)) return Chose(text);
    } else if (key.IsEscape() || key.IsTab() || key.IsBackTab()) {
        openCombo = nullptr;
        // Tab closes the list without choosing the highlighted item, then moves on from the
        // focused control.
        if (key.IsTab()) MoveFocus(1);
        if (key.IsBackTab()) MoveFocus(-1);
    }
    return Handled();
}

PageNavigator::KeyResult PageNavigator::HandleKey(const TerminalKey& key) {
    if (openCombo) return HandleOpenList(key);
    const WindowInfo* w = Find(focus);
    bool up = key.IsFunction(KEY_UP), down = key.IsFunction(KEY_DOWN);
    bool left = key.IsFunction(KEY_LEFT), right = key.IsFunction(KEY_RIGHT);
    if (key.IsTab()) {
        MoveFocus(1);
    } else if (key.IsBackTab()) {
        MoveFocus(-1);
    } else if (up || down || left || right) {
        int step = up || left ? -1 : 1;
        // Radio buttons take all four arrows; a combo box takes only Up and Down, so Left and
        // Right still leave it.
        if (w && w->kind == ControlKind::RadioButton) return MoveInRadioGroup(step);
        if (w && w->kind == ControlKind::ComboBox && (up || down)) return Handled(OpenList(*w));
        MoveFocus(step);
    } else if (key.IsPress()) {
        return Activate();
    } else {
        // Left unhandled, so the caller may give the key a meaning of its own.
        return KeyResult{};
    }
    return Handled();
}

}  // namespace larkspur
