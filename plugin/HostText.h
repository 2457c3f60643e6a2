// Bounded access to the wide-text fields of the HostContext.
//
// The host owns the HostContext and fills its text fields; a host that
// forgets a terminator must not make the plug-in read past the record. Each
// field therefore has a room that runs up to the next documented field, and
// these helpers never look beyond it: a text ends at its first NUL or at the
// end of its room, whichever comes first. For a terminated field the result
// is exactly the text before the NUL.
//
// The fields are reached through their byte offsets and copied character by
// character, so a HostContext at any address (the record is packed) is read
// safely. No state; any thread, as far as the host lets it read its record.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "plugin/HostContext.h"

enum class HostTextField {
    LanguageCode,   // 0x0004, 260 characters
    InterfaceName,  // 0x0E68, up to portFlagB
    LanguageDir,    // 0x2928, up to printerLock
};

// Room of the field in characters, terminator included.
size_t HostTextRoom(HostTextField field);

// The text of the field: up to its first NUL, at most its room. An empty
// string for a null context.
std::u16string ReadHostText(const HostContext* context, HostTextField field);

// Stores `text` into the field, cut at the first NUL it holds and at room - 1
// characters, and always terminated. True when the whole text fitted; false
// when it was cut or the context is null (nothing written then).
bool WriteHostText(HostContext* context, HostTextField field, std::u16string_view text);

// The same over any bounded text field: reads at most `roomChars` characters
// starting at `field` (which need not be aligned); writes at most
// roomChars - 1 characters and a terminator (nothing when roomChars is 0).
std::u16string ReadBoundedText(const void* field, size_t roomChars);
bool WriteBoundedText(void* field, size_t roomChars, std::u16string_view text);
