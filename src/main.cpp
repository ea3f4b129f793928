#include "app/basMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // The program takes no command line. The toolkit sees the program's name alone, so none of its
    // own options (-platform, -reverse, -style …) change a run; its environment variables still do.
    static char fallbackName[] = "tolvane";
    char* const name = argc > 0 && argv[0] ? argv[0] : fallbackName;
    int toolkitArgumentCount = 1;
    char* toolkitArguments[] = {name, nullptr};
    QApplication application(toolkitArgumentCount, toolkitArguments);
    return basMain::Main();
}
