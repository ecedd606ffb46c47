// The command line: our own options, then the start modes of the run time.
#pragma once

#include <QString>
#include <QStringList>

namespace vel {

struct StartRequest {
    bool console = false;
    bool help = false;
    bool version = false;
    bool untrusted = false;  // --untrusted: the stored security setting decides
    bool setting = false;    // --setting NAME [VALUE]: the configuration tool
    QString settingName, settingValue;
    bool settingHasValue = false;
    QString badOption;    // an unknown option of ours
    QString commandLine;  // the script's part, arguments joined with one blank
};

// Options of our own (--console, --untrusted, --setting, --help, --version)
// come before the script.
StartRequest parseArguments(const QStringList& args);

// The script file a command line names: "/run " (any case) takes the rest
// unchanged; otherwise one pair of enclosing double quotes is removed.
QString scriptFileOf(const QString& commandLine);

QString usageText();

}  // namespace vel
