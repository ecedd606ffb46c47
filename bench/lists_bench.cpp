// Measures list views, trees and grids: filling them through the language beside a
// plain Qt program filling the same model, and item lookups by key and by
// number at 1,000 and at 10,000 items. Prints one line per measurement.
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QListView>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTreeWidget>
#include <cstdio>

#include "bench_host.h"
#include "core/engine.h"
#include "objects/objects.h"
#include "startup/handler_groups.h"

namespace {

// Rows "k1,1,x" … joined with CR LF: text, key and two sub-items.
QString rows(int n) {
    QStringList lines;
    lines.reserve(n);
    // Both %1 take the same number, so row 7 is "k7,7,x"; n = 0 yields an empty string.
    for (int i = 1; i <= n; ++i) lines << QStringLiteral("k%1,%1,x").arg(i);
    return lines.join(QStringLiteral("\r\n"));
}

// The same rows put into a model shown by a list view, with a key index, as
// a program written directly against Qt would.
double plainListFill(int n) {
    // The timer starts before the row text is built and split, so the plain figure includes work
    // that the scripted side does before its timer starts, in setVariable.
    QElapsedTimer t;
    t.start();
    QStandardItemModel model;
    QListView view;
    view.setModel(&model);
    QHash<QString, QStandardItem*> keys;
    const QStringList lines = rows(n).split(QStringLiteral("\r\n"));
    for (const QString& line : lines) {
        const QStringList parts = line.split(u',');
        QList<QStandardItem*> row;
        for (const QString& p : parts) row << new QStandardItem(p);
        model.appendRow(row);
        // Keys run from the first field, such as "k7", to the row's first item, so the plain side
        // also pays for a key index.
        keys.insert(parts[0], row[0]);
    }
    return ms(t);
}

// Fills `parents` top-level items and `children` under each (100 × 100 gives 10,100 items), with
// every item in a hash keyed p3 or p3\c7, the same path form the scripted lookup reads.
double plainTreeFill(int parents, int children) {
    QElapsedTimer t;
    t.start();
    QTreeWidget tree;
    QHash<QString, QTreeWidgetItem*> keys;
    for (int p = 1; p <= parents; ++p) {
        auto* parent = new QTreeWidgetItem(&tree, {QStringLiteral("p%1").arg(p)});
        keys.insert(parent->text(0), parent);
    }
    for (int p = 1; p <= parents; ++p) {
        // Each parent is found again through the hash, as the script reaches each parent by its
        // key.
        QTreeWidgetItem* parent = keys.value(QStringLiteral("p%1").arg(p));
        for (int c = 1; c <= children; ++c) {
            auto* node = new QTreeWidgetItem(parent, {QStringLiteral("c%1").arg(c)});
            keys.insert(QStringLiteral("p%1\\c%2").arg(p).arg(c), node);
        }
    }
    return ms(t);
}

// host is declared before engine and layer, so it is built first and destroyed last, after the
// engine that holds a pointer to it.
struct Velmora {
    QuietHost host;
    vel::Engine engine;
    std::unique_ptr<vel::ObjectLayer> layer;
    Velmora() {
        engine.setUiHost(&host);
        vel::installHandlerGroups(engine);
        layer = vel::createObjectLayer(engine);
        // This run creates リストビュー1 and ツリービュー1, which the list and tree statements below target.
        engine.run(QStringLiteral("リストビュー1を作る\r\nツリービュー1を作る\r\n"),
                   vel::Engine::accessNumberOfToday(), QString(), false);
    }
    // Only the one statement is timed; variables set beforehand are outside the figure.
    double run(const QString& statement) {
        QElapsedTimer t;
        t.start();
        engine.runComnd(statement);
        return ms(t);
    }
    // 100 warm-up reads, then the best of five rounds of 1,000, in microseconds per read.
    double lookups(const QString& phrase) { return meanReadMicros(engine, phrase, 1000, 100); }
};

// A 1,000 × 20 grid filled through "一覧" and read back, and 1,000 line adds,
// beside a plain QTableWidget given the same cells.
void gridBench() {
    QStringList lines;
    for (int r = 0; r < 1000; ++r) {
        QStringList cells;
        for (int c = 0; c < 20; ++c) cells << QString::number(r * 20 + c);
        lines << cells.join(u',');
    }
    // A fresh Velmora per size, so the 1,000-row fill does not meet a grid already holding 250
    // rows.
    for (const int rows : {250, 1000}) {
        Velmora v;
        v.engine.runComnd(QStringLiteral("表1を作る"));
        v.engine.setVariable(QStringLiteral("表"), lines.mid(0, rows).join(QStringLiteral("\r\n")));
        const double fill = v.run(QStringLiteral("表1の一覧は、表"));
        QElapsedTimer t;
        t.start();
        QTableWidget plain(rows + 1, 21);
        for (int r = 0; r < rows; ++r) {
            const QStringList cells = lines[r].split(u',');
            for (int c = 0; c < 20; ++c)
                plain.setItem(r + 1, c + 1, new QTableWidgetItem(cells[c]));
        }
        const double plainFill = ms(t);
        std::printf("grid, %d x 20 through 一覧: %.1f ms (plain Qt %.1f ms, %.2fx)\n", rows, fill,
                    plainFill, fill / plainFill);
        std::printf("grid, %d x 20 read back through 一覧: %.1f ms\n", rows,
                    v.run(QStringLiteral("全部は、表1の一覧")));
    }
    Velmora v;
    v.engine.runComnd(QStringLiteral("表1を作る"));
    // Every add appends the same first line, "0,1,…,19".
    v.engine.setVariable(QStringLiteral("行"), lines[0]);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 1000; ++i) v.engine.runComnd(QStringLiteral("行を表1に追加"));
    std::printf("grid, 1,000 line adds of 20 cells: %.1f ms\n", ms(t));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // Each size starts from a new engine and list view.
    for (const int n : {1000, 10000}) {
        Velmora v;
        v.engine.setVariable(QStringLiteral("表"), rows(n));
        const double fill = v.run(QStringLiteral("表の一覧をリストビュー1に追加"));
        const double plain = plainListFill(n);
        std::printf("list view, %d items through の一覧: %.1f ms (plain Qt %.1f ms, %.2fx)\n", n,
                    fill, plain, fill / plain);
        const double read = v.run(QStringLiteral("全部は、リストビュー1の一覧"));
        std::printf("list view, %d items read back through 一覧: %.1f ms\n", n, read);
        // Lookups aim at the middle item: key k500 or k5000, and item 500 or 5000 by number.
        std::printf("  1,000 lookups by key at %d items: %.2f us each\n", n,
                    v.lookups(QStringLiteral("リストビュー1の「k%1」の内容").arg(n / 2)));
        std::printf("  1,000 lookups by number at %d items: %.2f us each\n", n,
                    v.lookups(QStringLiteral("リストビュー1の%1番目の内容").arg(n / 2)));
    }

    gridBench();

    Velmora v;
    QStringList parents, children;
    for (int i = 1; i <= 100; ++i) parents << QStringLiteral("p%1").arg(i);
    for (int i = 1; i <= 100; ++i) children << QStringLiteral("c%1").arg(i);
    v.engine.setVariable(QStringLiteral("親"), parents.join(u','));
    v.engine.setVariable(QStringLiteral("子"), children.join(u','));
    QElapsedTimer t;
    // The timer spans 101 statements: the parents, then each parent's 100 children added under its
    // key.
    t.start();
    v.engine.runComnd(QStringLiteral("親の一覧をツリービュー1に追加"));
    for (int p = 1; p <= 100; ++p)
        v.engine.runComnd(QStringLiteral("子の一覧をツリービュー1の「p%1」に追加").arg(p));
    const double tree = ms(t);
    const double plainTree = plainTreeFill(100, 100);
    std::printf("tree, 10,100 nodes under 100 parents by key: %.1f ms (plain Qt %.1f ms, %.2fx)\n",
                tree, plainTree, tree / plainTree);
    // p50\c50 names child c50 of parent p50, written as plainTreeFill keys it.
    std::printf("  1,000 node lookups by key: %.2f us each\n",
                v.lookups(QStringLiteral("ツリービュー1の「p50\\c50」のパス")));
    return 0;
}
