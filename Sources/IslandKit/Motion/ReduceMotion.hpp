#pragma once

#include <QObject>

namespace corvane {

// The desktop's wish for less motion: GNOME's "enable-animations" turned off. Where the desktop
// has no such setting (the schema is not installed), motion stays full. One object per process,
// made by the app and handed to whatever animates; changes arrive through the GLib main context,
// which Qt's event loop runs.
class ReduceMotion final : public QObject {
    Q_OBJECT

public:
    explicit ReduceMotion(QObject* parent = nullptr);
    ~ReduceMotion() override;
    ReduceMotion(const ReduceMotion&) = delete;
    ReduceMotion& operator=(const ReduceMotion&) = delete;

    bool reduceMotion() const { return reduce_; }
    // Whether the desktop setting was found; false means full motion for good.
    bool isBacked() const { return settings_ != nullptr; }

Q_SIGNALS:
    void changed(bool reduceMotion);

private:
    void reread();

    void* settings_ = nullptr;  // the GSettings object, kept out of this header
    unsigned long handler_ = 0;
    bool reduce_ = false;
};

}  // namespace corvane
