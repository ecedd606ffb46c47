#include "startup/command_line.h"

namespace vel {

StartRequest parseArguments(const QStringList& args) {
    StartRequest r;
    int i = 0;
    for (; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QStringLiteral("--console"))
            r.console = true;
        else if (a == QStringLiteral("--help") || a == QStringLiteral("-h"))
            r.help = true;
        else if (a == QStringLiteral("--version"))
            r.version = true;
        else if (a == QStringLiteral("--"))
            ++i;
        else if (a.startsWith(QStringLiteral("--")))
            r.badOption = a;
        else
            break;
        if (a == QStringLiteral("--") || !r.badOption.isEmpty()) break;
    }
    r.commandLine = args.mid(i).join(u' ');
    return r;
}

QString scriptFileOf(const QString& commandLine) {
    if (commandLine.left(5).toLower() == QStringLiteral("/run ")) return commandLine.mid(5);
    if (commandLine.size() >= 2 && commandLine.startsWith(u'"') && commandLine.endsWith(u'"'))
        return commandLine.mid(1, commandLine.size() - 2);
    return commandLine;
}

QString usageText() {
    return QStringLiteral(
        "usage: velmora [--console] [script.vel | /run script.vel]\n"
        "       velmora --help | --version\n"
        "\n"
        "Runs a Velmora script. Without a script, asks for one with the open-file dialog.\n"
        "  --console   message boxes and questions use standard output and input; chosen\n"
        "              by itself when no display is available\n"
        "  --help      shows this text\n"
        "  --version   shows the version\n"
        "Exit status: 0 when the run reported no error, 1 when it reported one or more,\n"
        "2 when the script could not be read or the command line was wrong, 128 + N when\n"
        "signal N (Ctrl+C, SIGTERM) stopped the run.\n");
}

}  // namespace vel
