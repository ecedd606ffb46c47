// Measures "すべて置換" of the find and replace dialog: a 1 MB multi-line box
// with 10,000 matches, against setting the same final text into the box.
// Prints one line per measurement; run on the offscreen platform.
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <algorithm>
#include <cstdio>

#include "dialogs/find_replace.h"
#include "objects/objects.h"
#include "startup/handler_groups.h"

namespace {

class QuietHost : public vel::UiHost {
  public:
    int messageBox(const QString&, const QString&, int) override { return vel::kOk; }
    int errorBox(const QString&, const QString&, int) override { return vel::kOk; }
    bool inputBox(const QString&, const QString&, const QString&, QString*) override {
        return false;
    }
};

// 10,000 lines of about 100 characters, one match in each.
QString sampleText() {
    QString text;
    const QString filler(90, u'x');
    for (int i = 0; i < 10000; ++i) text += filler + QStringLiteral("needle") + u'\n';
    return text;
}

// The best of a few runs of `measured` (each after `setup`), in milliseconds;
// the box's pending events run inside the measurement.
template <class S, class F>
double bestOf(int runs, S&& setup, F&& measured) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        setup();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        measured();
        QApplication::processEvents();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuietHost host;
    vel::Engine engine;
    engine.setUiHost(&host);
    vel::installHandlerGroups(engine);
    auto layer = vel::createObjectLayer(engine);
    engine.run(QStringLiteral("文章テキスト１を作る"), vel::Engine::accessNumberOfToday(),
               QString(), false);
    auto* box = qobject_cast<QPlainTextEdit*>(
        vel::ObjectModel::of(engine)->findObject(QStringLiteral("文章テキスト１"), true));
    if (!box) return 1;
    const QString text = sampleText();
    QString result = text;
    result.replace(QStringLiteral("needle"), QStringLiteral("pin"));

    vel::FindReplaceSession session(engine, box);
    session.findText = QStringLiteral("needle");
    session.replacement = QStringLiteral("pin");
    const auto start = [&] { box->setPlainText(text); };
    const double replaceAll =
        bestOf(5, start, [&] { session.perform(vel::FindRequest::ReplaceAll); });
    if (box->toPlainText() != result) return 1;
    const double setText = bestOf(5, start, [&] { box->setPlainText(result); });
    std::printf(
        "replace all, 1 MB box, 10000 matches: %.1f ms (setting the text: %.1f ms, "
        "ratio %.2f)\n",
        replaceAll, setText, replaceAll / setText);
    return 0;
}
