/*
 * Turns the process arguments into a StartRequest: leading options set flags, "--setting" hands
 * everything after it to parseSetting and ends the scan, and "--" or an unknown "--" option also
 * ends it. The first other argument starts the script's part, and all arguments from there on are
 * joined with single blanks. scriptFileOf then takes the file name out of that part, and usageText
 * is the help that main prints for --help or a wrong command line.
 */
#include "startup/command_line.h"

namespace vel {

namespace {

// «--setting NAME [VALUE]»: reads or stores one private setting; no script runs.
StartRequest parseSetting(const QStringList& rest, StartRequest r) {
    // No words or more than two after --setting count as a bad option, so main prints the usage
    // and exits with 2.
    if (rest.isEmpty() || rest.size() > 2) {
        r.badOption = QStringLiteral("--setting");
        return r;
    }
    r.setting = true;
    r.settingName = rest[0];
    // settingHasValue keeps "no value given" apart from an empty value, since settingValue is
    // empty in both cases.
    r.settingHasValue = rest.size() == 2;
    r.settingValue = rest.value(1);
    return r;
}

}  // namespace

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
        else if (a == QStringLiteral("--untrusted"))
            r.untrusted = true;
        else if (a == QStringLiteral("--setting"))
            return parseSetting(args.mid(i + 1), r);
        else if (a == QStringLiteral("--"))
            ++i;
        else if (a.startsWith(QStringLiteral("--")))
            r.badOption = a;
        else
            break;
        // After "--" the index has already moved past it, so {"--console","--","--help"} gives the
        // script part "--help".
        if (a == QStringLiteral("--") || !r.badOption.isEmpty()) break;
    }
    r.commandLine = args.mid(i).join(u' ');
    return r;
}

QString scriptFileOf(const QString& commandLine) {
    // "/RUN a b.vel" gives "a b.vel"; the blank is required, so a bare "/run" stays a file name.
    if (commandLine.left(5).toLower() == QStringLiteral("/run ")) return commandLine.mid(5);
    // The size check keeps a single lone quote unchanged instead of stripping it to nothing.
    if (commandLine.size() >= 2 && commandLine.startsWith(u'"') && commandLine.endsWith(u'"'))
        return commandLine.mid(1, commandLine.size() - 2);
    return commandLine;
}

QString usageText() {
    return QStringLiteral(
        "usage: velmora [--console] [--untrusted] [script.vel | /run script.vel]\n"
        "       velmora --setting NAME [VALUE]\n"
        "       velmora --help | --version\n"
        "\n"
        "Runs a Velmora script. Without a script, asks for one with the open-file dialog.\n"
        "  --console   message boxes and questions use standard output and input; chosen\n"
        "              by itself when no display is available\n"
        "  --untrusted runs the script as one from an unknown source: the stored setting\n"
        "              Velmora\\Sec decides whether statements that change files or the\n"
        "              system may run (True, False, or ask: a Yes/No question each time)\n"
        "  --setting NAME [VALUE]\n"
        "              prints the stored private setting NAME (nothing when absent) or\n"
        "              stores VALUE; the value {{{Del}}} deletes it; runs no script\n"
        "  --help      shows this text\n"
        "  --version   shows the version\n"
        "Exit status: 0 when the run reported no error, 1 when it reported one or more,\n"
        "2 when the script could not be read or the command line was wrong, 128 + N when\n"
        "signal N (Ctrl+C, SIGTERM) stopped the run.\n");
}

}  // namespace vel
