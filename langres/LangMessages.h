// The page names this plug-in loads texts for, the ids of the messages it
// shows with their built-in English texts, and the lookup every message goes
// through: the built-in text unless the holder has the message.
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

// Buzzer page messages.
inline constexpr int32_t kMsgIdSetFailed = 1;
inline constexpr std::u16string_view kMsgTextSetFailed = u"Failed to change settings.";
inline constexpr int32_t kMsgIdNoPrinter = 2;
inline constexpr std::u16string_view kMsgTextNoPrinter = u"Cannot communicate with the printer.";

// Common form view message ("QUORL_APP").
inline constexpr int32_t kMsgIdCommError = 5;
inline constexpr std::u16string_view kMsgTextCommError = u"Communication error.";

// The controller's question ("PLUGIN_COMMON"): messages from this id on,
// joined by JoinMessages. It has no built-in text.
inline constexpr int32_t kMsgIdFirstQuestionLine = 100;

// The message `id` of `holder`'s page messages, or `builtinText` when the
// holder has no such message. A message whose text came out empty (its
// reference named a common text that does not exist) also gives the
// built-in text: an empty warning box would tell the user nothing.
std::u16string LookupMessage(const CLangResInfoMgr& holder, int32_t id, std::u16string_view builtinText);
