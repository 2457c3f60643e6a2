#include "tests/page/ResourceScript.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/TextConversion.h"
#include "resources/BuzzerPageIds.h"

namespace {

std::string Narrow(const char16_t* text) { return text ? platform::Utf16ToUtf8(std::u16string(text)) : std::string(); }

std::string Quoted(const char16_t* text) {
    std::string out = "\"";
    for (char c : Narrow(text)) {
        if (c == '"')
            out += "\"\"";  // the script's way of writing a quote
        else
            out += c;
    }
    return out + "\"";
}

std::string Hex(DWORD value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(value));
    return buffer;
}

bool SameClass(const char16_t* a, const char16_t* b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b) {
        char16_t x = *a, y = *b;
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y) return false;
    }
    return *a == *b;
}

}  // namespace

std::string RenderControlStyle(const char16_t* className, DWORD style) {
    std::vector<std::string> parts;
    DWORD rest = style & ~(WS_CHILD | WS_VISIBLE);
    if (SameClass(className, u"Button")) {
        const DWORD type = rest & BS_TYPEMASK;
        rest &= ~BS_TYPEMASK;
        switch (type) {
            case BS_PUSHBUTTON:
                parts.push_back("BS_PUSHBUTTON");
                break;
            case BS_AUTORADIOBUTTON:
                parts.push_back("BS_AUTORADIOBUTTON");
                break;
            case BS_GROUPBOX:
                parts.push_back("BS_GROUPBOX");
                break;
            default:
                parts.push_back(Hex(type));
                break;
        }
    } else if (SameClass(className, u"ComboBox")) {
        const DWORD type = rest & 0x3;
        rest &= ~DWORD{0x3};
        parts.push_back(type == CBS_DROPDOWNLIST ? "CBS_DROPDOWNLIST" : Hex(type));
    } else if (SameClass(className, u"Static")) {
        const DWORD type = rest & 0x3;
        rest &= ~DWORD{0x3};
        parts.push_back(type == SS_LEFT ? "SS_LEFT" : Hex(type));
    }
    const struct {
        DWORD bit;
        const char* name;
    } windowStyles[] = {
        {WS_DISABLED, "WS_DISABLED"}, {WS_GROUP, "WS_GROUP"}, {WS_VSCROLL, "WS_VSCROLL"}, {WS_TABSTOP, "WS_TABSTOP"}};
    for (const auto& entry : windowStyles) {
        if (rest & entry.bit) {
            parts.push_back(entry.name);
            rest &= ~entry.bit;
        }
    }
    if (rest) parts.push_back(Hex(rest));
    // A CONTROL statement is a visible child unless it says otherwise.
    if (!(style & WS_VISIBLE)) parts.push_back("NOT WS_VISIBLE");
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? " | " : "") + parts[i];
    return out;
}

std::string RenderBuzzerResourceScript(const platform::DialogTemplate& dialogTemplate) {
    std::string out;
    out += "// QUORLBUZZERSTG.rc: the resource script of the QUORLBUZZERSTG module.\n";
    out += "// Generated from resources/BuzzerPageTemplate.h by the buzzer-page-rc\n";
    out += "// program (bin/buzzer-page-rc > resources/QUORLBUZZERSTG.rc); the page\n";
    out += "// tests check that the two agree. Do not edit by hand.\n\n";
    out += "#define " + std::string(kBuzzerPageTemplateName) + " " + std::to_string(dialogTemplate.id) + "\n";
    for (size_t i = 0; i < dialogTemplate.count; ++i) {
        const platform::DialogControl& control = dialogTemplate.controls[i];
        const char* name = BuzzerControlName(control.id);
        out += "#define " + std::string(name ? name : "IDC_UNNAMED_" + std::to_string(control.id)) + " " +
               std::to_string(control.id) + "\n";
    }
    out += "\n" + std::string(kBuzzerPageTemplateName) + " DIALOGEX 0, 0, " + std::to_string(dialogTemplate.cx) + ", " +
           std::to_string(dialogTemplate.cy) + "\n";
    std::string dialogStyle;
    DWORD rest = dialogTemplate.style;
    const struct {
        DWORD bit;
        const char* name;
    } dialogStyles[] = {
        {0x40, "DS_SETFONT"}, {0x400, "DS_CONTROL"}, {WS_CHILD, "WS_CHILD"}, {WS_VISIBLE, "WS_VISIBLE"}};
    for (const auto& entry : dialogStyles) {
        if (rest & entry.bit) {
            dialogStyle += (dialogStyle.empty() ? "" : " | ") + std::string(entry.name);
            rest &= ~entry.bit;
        }
    }
    if (rest) dialogStyle += (dialogStyle.empty() ? "" : " | ") + Hex(rest);
    out += "STYLE " + dialogStyle + "\n";
    out +=
        "FONT " + std::to_string(dialogTemplate.pointSize) + ", " + Quoted(dialogTemplate.fontName) + ", 0, 0, 0x0\n";
    out += "BEGIN\n";
    for (size_t i = 0; i < dialogTemplate.count; ++i) {
        const platform::DialogControl& control = dialogTemplate.controls[i];
        const char* name = BuzzerControlName(control.id);
        out += "    CONTROL " + Quoted(control.caption) + ", " +
               (name ? std::string(name) : std::to_string(control.id)) + ", " + Quoted(control.className) + ", " +
               RenderControlStyle(control.className, control.style) + ", " + std::to_string(control.x) + ", " +
               std::to_string(control.y) + ", " + std::to_string(control.cx) + ", " + std::to_string(control.cy) + "\n";
    }
    out += "END\n";
    return out;
}
