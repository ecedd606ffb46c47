// Statement handlers of the media group: 500 再生, 501 リピート再生,
// 502 一時停止, 503 停止, and the MCI branch of 27 命令.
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

// «「status midifile mode」をMCIに命令»: それ becomes the answer. The engine
// command branch ("VEL") is not part of this group.
void command(Engine& e) {
    const QString target = trimBlanks(e.targetOperand);
    if (target == QStringLiteral("MCI") || target == QStringLiteral("ＭＣＩ")) {
        QString reply;
        MediaSystem::of(e).mci(e.evaluateValue(e.objectOperand), &reply, true);
        e.lastResult = reply;
        return;
    }
    if (target == QStringLiteral("VEL") || target == QStringLiteral("ＶＥＬ"))
        e.reportError(QStringLiteral("この版ではまだ使えません。\\n%1"), kStyleInfo,
                      QStringLiteral("命令"));
}

const StatementEntry kStatements[] = {
    {500, play}, {501, repeatPlay}, {502, pause}, {503, stop}, {27, command},
};

}  // namespace

void registerMediaHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
}

}  // namespace vel::media
