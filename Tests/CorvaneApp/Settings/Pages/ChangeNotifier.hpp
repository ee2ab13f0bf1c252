#pragma once

#include <QObject>

namespace corvane::test {

// Stands for a model that announces its changes with changed().
class ChangeNotifier final : public QObject {
    Q_OBJECT
signals:
    void changed();
};

}  // namespace corvane::test
