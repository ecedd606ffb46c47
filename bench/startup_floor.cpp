// The least a console run of velmora can cost: a process that loads Qt Core
// and creates the application object, and nothing else. compare.py prints its
// start-up beside velmora's, so that what the interpreter adds stands apart
// from what loading the library costs on the machine.
#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return 0;
}
