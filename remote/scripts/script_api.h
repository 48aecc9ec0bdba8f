#pragma once
// What a running script sees of the program: the global "__api" of its
// engine. Every method runs on the run's thread; what reads or changes the
// production runs on the GUI thread through a blocking call.
#include "remote/scripts/scripting.h"

#include <QObject>
#include <QVariant>

#include <map>
#include <memory>

class QJSEngine;

namespace kvn {

namespace net {
class XmlDoc;
}

class ScriptApi : public QObject {
    Q_OBJECT
public:
    ScriptApi(std::shared_ptr<Scripting::Run> run, QJSEngine* engine);
    ~ScriptApi() override;

    Q_INVOKABLE void Function(const QString& fn, const QVariant& a0 = {}, const QVariant& b = {},
                              const QVariant& c = {}, const QVariant& d = {}, const QVariant& e = {},
                              const QVariant& f = {});
    Q_INVOKABLE QString XML();
    Q_INVOKABLE void Sleep(int ms);
    Q_INVOKABLE void print(const QString& s);
    Q_INVOKABLE QVariant findInput(const QString& ref);
    Q_INVOKABLE QString dynamicValue(int n);
    Q_INVOKABLE int xmlParse(const QString& xml);
    Q_INVOKABLE void xmlFree(int h);
    Q_INVOKABLE QVariant xmlSelect(int h, int ctx, const QString& path);
    Q_INVOKABLE QVariant xmlInfo(int h, int node);
    Q_INVOKABLE QVariant xmlNodeText(int h, int node, int what);

    // Waits until the input completes, loops, goes away or `timeoutMs` passes.
    void waitForCompletion(const QString& input, double timeoutMs);

private:
    // Stopped: interrupts the engine and answers true.
    bool endIfStopped();
    std::shared_ptr<const net::XmlDoc> doc(int h) const;

    std::shared_ptr<Scripting::Run> run_;
    QJSEngine* engine_;
    std::map<int, std::shared_ptr<const net::XmlDoc>> docs_;
    int lastHandle_ = 0;
};

// A script value as a call parameter's text: integral numbers without a
// fraction, nothing for null and undefined.
QString scriptValueText(const QVariant& value);

}  // namespace kvn
