// Statement handlers of the media group: 500 再生, 501 リピート再生,
// 502 一時停止, 503 停止, and 27 命令 (MCI command strings and statements).
#include "core/textops.h"
#include "media/media.h"

namespace vel::media {

namespace {

void play(Engine& e) {
    MediaSystem::of(e).play(false);
}

void repeatPlay(Engine& e) {
    MediaSystem::of(e).play(true);
}

void pause(Engine& e) {
    MediaSystem::of(e).pause(kindOfWord(e.objectOperand));
}

void stop(Engine& e) {
    MediaSystem::of(e).stop(kindOfWord(e.objectOperand));
}

// «「status midifile mode」をMCIに命令»: それ becomes the answer.
// «「「あ」を表示」をVELに命令» runs the text as one statement; a guarded
// statement in it asks its own guard. Any other target does nothing.
void command(Engine& e) {
    const QString target = trimBlanks(e.targetOperand);
    if (target == QStringLiteral("MCI") || target == QStringLiteral("ＭＣＩ")) {
        // A failing command answers nothing and reports nothing: scripts ask
        // devices that may not be open and read an empty answer as "no".
        QString reply;
        if (MediaSystem::of(e).mci(e.evaluateValue(e.objectOperand), &reply, false) != mci::kOk)
            reply.clear();
        e.lastResult = reply;
        return;
    }
    if (target == QStringLiteral("VEL") || target == QStringLiteral("ＶＥＬ"))
        e.runComnd(e.evaluateValue(e.objectOperand));
}

const StatementEntry kStatements[] = {
    {500, play}, {501, repeatPlay}, {502, pause}, {503, stop}, {27, command},
};

}  // namespace

void registerMediaHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
}

}  // namespace vel::media
