// The language's words: the statement, function and system-item registries
// built from the vocabulary tables, the handler tables that map a vocabulary
// number to its handler, and lookups in the other text tables.
#pragma once

#include <QHash>
#include <QString>
#include <span>
#include <vector>

#include "core/keymap.h"

namespace vel {

class Engine;

// A statement or system-item handler reads the operand slots of the engine.
using StatementHandler = void (*)(Engine&);
// A function handler gets the unevaluated text between the call's brackets and
// returns the function's value.
using FunctionHandler = QString (*)(Engine&, const QString& argument);

struct StatementEntry {
    int number;
    StatementHandler handler;
};
struct FunctionEntry {
    int number;
    FunctionHandler handler;
};

// Handler tables by vocabulary number. Each handler group fills them from one
// table of its own; the dispatcher never changes when a statement is added.
struct HandlerTables {
    QHash<int, StatementHandler> statements;
    QHash<int, FunctionHandler> functions;
    QHash<int, StatementHandler> systemItems;

    void addStatements(std::span<const StatementEntry> entries);
    void addFunctions(std::span<const FunctionEntry> entries);
    void addSystemItems(std::span<const StatementEntry> entries);
};

// One vocabulary registry entry.
struct xxCmdData {
    QString name;
    int num = 0;
    int flags = 0;
    StatementHandler statement = nullptr;  // statements and system items
    FunctionHandler function = nullptr;    // functions
};

// The registries are built from the tables on first use: a run that looks up
// no word does not pay for them.
class Vocabulary {
  public:
    // Resolves every registry entry's handler from the tables (called again
    // whenever a group adds handlers). The tables must outlive the vocabulary.
    void bindHandlers(const HandlerTables& tables);

    KeyMap<xxCmdData>& statementTable() {
        ensureBuilt();
        return statements_;
    }
    KeyMap<xxCmdData>& functionTable() {
        ensureBuilt();
        return functions_;
    }
    KeyMap<xxCmdData>& systemItemTable() {
        ensureBuilt();
        return systemItems_;
    }

    // The whole text of a table with CR LF before and after it; empty when missing.
    const QString& tableText(int id);
    QString tableValue(int id, const QString& name);
    qint32 tableNumber(int id, const QString& name);
    // Name/value rows of a table in order, a repeated name keeping the first.
    std::vector<std::pair<QString, QString>> tableRows(int id);

  private:
    void ensureBuilt() {
        if (!built_) build();
    }
    void build();
    void buildRegistry(int id, KeyMap<xxCmdData>& registry);
    void bind();

    const HandlerTables* handlers_ = nullptr;
    bool built_ = false;

    KeyMap<xxCmdData> statements_, functions_, systemItems_;
    QHash<int, QString> tableCache_;
};

// Dictionary line set: replaces the line "key=…" or appends "key=value".
QString dictionaryLineSet(const QString& text, const QString& key, const QString& value);
QString csvToList(const QString& text);
QString listToCsv(const QString& text);

}  // namespace vel
