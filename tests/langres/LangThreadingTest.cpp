// Message lookups run on whichever thread shows the message, the "Set"
// worker included, while the user-interface thread reads the same holder.
// After loading nobody writes to a holder, so concurrent readers need no
// lock; the ThreadSanitizer stage runs this to prove it.

#include <gtest/gtest.h>

#include <string>

#include "langres/CLangResInfoMgr.h"
#include "langres/LangMessages.h"
#include "langres/LangResult.h"
#include "platform/win32.h"
#include "plugin/HostContext.h"
#include "tests/langres/LangTestSupport.h"

namespace {

struct Reader {
    const CLangResInfoMgr* holder = nullptr;
    int mismatches = 0;
};

DWORD WINAPI ReadMessages(LPVOID parameter) {
    auto* reader = static_cast<Reader*>(parameter);
    for (int round = 0; round < 2000; ++round) {
        if (LookupMessage(*reader->holder, kMsgIdSetFailed, kMsgTextSetFailed) != u"Einstellungen nicht geändert.")
            ++reader->mismatches;
        if (LookupMessage(*reader->holder, kMsgIdNoPrinter, kMsgTextNoPrinter) != kMsgTextNoPrinter)
            ++reader->mismatches;
    }
    return 0;
}

TEST(LangThreading, LoadedHolderIsReadFromSeveralThreadsAtOnce) {
    TempLangDir dir;
    dir.WriteUtf16("0407.DAT", "[CMN_STR]\n1=Einstellungen nicht geändert.\n[QUORLBUZZERSTG_DLL_MSG]\n1=]CMN_STR_1\n");
    CLangResInfoMgr holder;
    ASSERT_EQ(holder.SelectLangFile(dir.Dir16(), 0x0407, kLanguageIdEnglish), kLangSelectedUser);
    ASSERT_EQ(holder.LoadLangRes(kPageNameBuzzer), kLangOk);

    Reader readers[3];
    HANDLE threads[3] = {};
    for (int i = 0; i < 3; ++i) {
        readers[i].holder = &holder;
        threads[i] = CreateThread(nullptr, 0, ReadMessages, &readers[i], 0, nullptr);
        ASSERT_NE(threads[i], nullptr);
    }
    Reader self{&holder};
    ReadMessages(&self);
    for (HANDLE thread : threads) {
        EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    EXPECT_EQ(self.mismatches, 0);
    for (const Reader& reader : readers) EXPECT_EQ(reader.mismatches, 0);
}

}  // namespace
