// The game's process entry: the settings file, then the game's own settings
// over it, then the platform runs the game through its five callbacks.
#include <unistd.h>

#include <cstddef>

#include "core/foundation/ConsoleOutput.h"
#include "core/foundation/TPlatform.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWiring.h"
#include "platform/MacMain.h"

int main(int argc, char** argv) {
    KS50::PrepareProcess();
    const lantern_works::ProgramArguments arguments = lantern_works::ReadProgramArguments(argc, argv);
    // Before anything reads or writes a file. A command-line answer waits for its reader; one
    // that cannot be written (the reader has gone) ends the program all the same.
    if (arguments.usage) {
        const KS50::str usage = lantern_works::GetUsage();
        KS50::WriteConsoleWaiting(STDOUT_FILENO, usage.c_str(), static_cast<size_t>(usage.byteLength()));
        return 0;
    }
    lantern_works::SetUnknownArguments(arguments.unknown);
    KS50::TPlatform::LoadSettings();
    lantern_works::PreInitSettings();
    static lantern_works::GameWiring wiring;
    wiring.Install();
    return KS50::MacMain(argc, argv, &lantern_works::InitGame, &lantern_works::HandleSystemEvent,
                         &lantern_works::DrawGame, &lantern_works::UpdateGame, &lantern_works::ShutdownGame);
}
