// CLangInfoBase: one accepted entry of a language file, the base of every
// record a CLangResInfoMgr holds. Records are created by the holder's section
// parsers and owned by the holder; readers use them only while they run and
// copy the texts they need. After loading, records are only read, so any
// thread may read them; the control checks send window messages and belong
// on the thread that owns the page's window (or one it answers while it
// waits).
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"

// Longest window class name the control checks read.
inline constexpr int kClassNameChars = 260;

class CLangInfoBase {
public:
    CLangInfoBase() = default;
    CLangInfoBase(const CLangInfoBase&) = delete;
    CLangInfoBase& operator=(const CLangInfoBase&) = delete;
    virtual ~CLangInfoBase() = default;

    // 1 when the control of this record in `parent` is of the kind the record
    // describes, else 0. A plain text describes no control: 0.
    virtual int IsValidCtrl(HWND parent) const;

    // 1 when `parent` has a child with this record's id whose window class is
    // exactly `className` (case-sensitive), else 0; also 0 for id -1, an
    // empty class name or no parent.
    virtual int IsCtrlClass(HWND parent, const char16_t* className) const;

    std::u16string name;  // the entry's whole key
    int32_t id = -1;      // text id, or the control identifier
    std::u16string text;  // after reference and escape rewriting
    int32_t extra = -1;   // optional last number; -1 when absent or invalid
};
