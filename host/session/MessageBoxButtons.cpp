// The buttons each message-box type shows, in order, with the default and their names.
#include "host/session/MessageBoxButtons.h"

#include <algorithm>

namespace larkspur {

std::vector<int> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE:
            return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL:
            return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO:
            return {IDYES, IDNO};
        case MB_RETRYCANCEL:
            return {IDRETRY, IDCANCEL};
        default:
            return {IDOK};
    }
}

int DefaultButtonOf(UINT type) {
    std::vector<int> buttons = ButtonsOf(type);
    size_t index = static_cast<size_t>((type & MB_DEFMASK) >> 8);
    return index < buttons.size() ? buttons[index] : buttons.front();
}

std::string ButtonName(int id) {
    switch (id) {
        case IDOK:
            return "OK";
        case IDCANCEL:
            return "Cancel";
        case IDABORT:
            return "Abort";
        case IDRETRY:
            return "Retry";
        case IDIGNORE:
            return "Ignore";
        case IDYES:
            return "Yes";
        case IDNO:
            return "No";
        default:
            return std::to_string(id);
    }
}

bool HasButton(UINT type, int id) {
    std::vector<int> buttons = ButtonsOf(type);
    return std::find(buttons.begin(), buttons.end(), id) != buttons.end();
}

}  // namespace larkspur
