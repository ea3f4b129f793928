#include "app/CommandLine.h"
#include "app/DisplayCheck.h"
#include "app/basMain.h"

#include <QApplication>
#include <optional>

int main(int argc, char* argv[]) {
    // --help and --version need no display.
    if (const std::optional<int> answered = CommandLine::answer(argc, argv))
        return *answered;
    // The program takes no command line. The toolkit sees the program's name alone, so none of its
    // own options (-platform, -reverse, -style …) change a run; its environment variables still do.
    static char fallbackName[] = "tolvane";
    char* const name = argc > 0 && argv[0] ? argv[0] : fallbackName;
    int toolkitArgumentCount = 1;
    char* toolkitArguments[] = {name, nullptr};
    std::optional<DisplayCheck> display(std::in_place);
    QApplication application(toolkitArgumentCount, toolkitArguments);
    display.reset();
    return basMain::Main();
}
