// WinFrontEnd: the Windows host program around the utility's session. The
// session (host/session/LarkspurSession.h) is the same one the terminal
// utility drives: the host kit's main window, container and printer port, the
// data file, the plug-in loaded by path. Here its main window becomes a frame
// (WinFrame: menu, status bar, a "Set" button) and "Set" shows a real modal
// progress dialog (ProgressDialog).
//
// Two ways to run, chosen by the options:
//   windowed  the person works with the page; message boxes are the system's
//             own and the person answers them; every menu command ends with a
//             sentence in the status bar; export, import and another data
//             file ask for the file with the system's file dialogs.
//   scripted  (--script) the actions of the terminal utility's scripted mode,
//             read from standard input and carried out by the same runner
//             (host/script/ScriptRunner.h), with the same result lines on
//             standard output; message boxes are answered by the runner. The
//             window shows meanwhile and stays alive between lines; the
//             frame offers only File > Exit, which ends the script.
//
// Threads: the calling thread becomes the user-interface thread.
#pragma once

#include "host/session/LarkspurOptions.h"

namespace winhost {

// Runs the program with parsed options; answers the exit status (0 done, 1
// the program could not start or the plug-in closed it).
int RunWindowed(const larkspur::LarkspurOptions& options, int showCommand);
int RunScripted(const larkspur::LarkspurOptions& options);

}  // namespace winhost
