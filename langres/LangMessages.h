// The page names this plug-in loads texts for, the ids of the messages it
// shows with their built-in English texts, the texts it shows when it has no
// language file to take them from, and the lookup every message goes
// through: the built-in text unless the holder has the message. The
// controller, the page base, the buzzer page and the localisers' checker
// (langcheck) all take these from here.
//
// LookupMessage only reads the holder, so it may run on any thread once the
// holder is loaded (the "Set" worker shows messages too).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CLangResInfoMgr;

// Page names: the view controller's texts, the common form view's, and the
// buzzer page's.
inline constexpr std::u16string_view kPageNameCommon = u"PLUGIN_COMMON";
inline constexpr std::u16string_view kPageNameApp = u"QUORL_APP";
inline constexpr std::u16string_view kPageNameBuzzer = u"QUORLBUZZERSTG_DLL";

// The built-in texts are arrays, so that they serve both as views and as the
// terminated texts a message box takes.

// Buzzer page messages.
inline constexpr int32_t kMsgIdSetFailed = 1;
inline constexpr char16_t kMsgTextSetFailed[] = u"Failed to change settings.";
inline constexpr int32_t kMsgIdNoPrinter = 2;
inline constexpr char16_t kMsgTextNoPrinter[] = u"Cannot communicate with the printer.";

// Common form view message ("QUORL_APP").
inline constexpr int32_t kMsgIdCommError = 5;
inline constexpr char16_t kMsgTextCommError[] = u"Communication error.";

// The controller's question ("PLUGIN_COMMON"): messages from this id on,
// joined by JoinMessages. It has no built-in text.
inline constexpr int32_t kMsgIdFirstQuestionLine = 100;

// Shown by the page base when the language files are missing, so they can
// only be built in: neither the user's nor the English file exists (the host
// is closed), or only the English one does.
inline constexpr char16_t kTextNoLanguageFile[] = u"Could not find the required files.\nClosing application.";
inline constexpr char16_t kTextEnglishFallback[] =
    u"Could not find the required files.\nDisplaying the screen in English.";

// Every message shown by id, with its built-in text (empty: none) and what it
// is for; a language file must hold them all (langcheck checks that). A new
// message gets its constants above and its row here.
struct RequiredMessage {
    std::u16string_view pageName;
    int32_t id;
    std::u16string_view builtinText;
    std::string_view purpose;
};

inline constexpr RequiredMessage kRequiredMessages[] = {
    {kPageNameBuzzer, kMsgIdSetFailed, kMsgTextSetFailed, "after a failed \"Set\""},
    {kPageNameBuzzer, kMsgIdNoPrinter, kMsgTextNoPrinter, "when the printer cannot be reached"},
    {kPageNameApp, kMsgIdCommError, kMsgTextCommError, "communication error"},
    {kPageNameCommon, kMsgIdFirstQuestionLine, u"", "first line of the question asked when a page refuses to be left"},
};

// The three page names, in the order the plug-in loads them.
inline constexpr std::u16string_view kLoadedPageNames[] = {kPageNameCommon, kPageNameApp, kPageNameBuzzer};

// The message `id` of `holder`'s page messages, or `builtinText` when the
// holder has no such message. A message whose text came out empty (its
// reference named a common text that does not exist) also gives the
// built-in text: an empty warning box would tell the user nothing.
std::u16string LookupMessage(const CLangResInfoMgr& holder, int32_t id, std::u16string_view builtinText);
