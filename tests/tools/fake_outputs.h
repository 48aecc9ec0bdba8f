#pragma once
// The outputs service as the tool windows find it: an object named
// "kvn.outputs" under the application answering statsJson with a fixed text.
#include <QCoreApplication>
#include <QObject>
#include <QString>

namespace kvn::test {

class FakeOutputs : public QObject {
    Q_OBJECT
public:
    explicit FakeOutputs(QString json) : json_(std::move(json))
    {
        setObjectName(QStringLiteral("kvn.outputs"));
        setParent(QCoreApplication::instance());
    }
    Q_INVOKABLE QString statsJson() const { return json_; }

private:
    QString json_;
};

}  // namespace kvn::test
