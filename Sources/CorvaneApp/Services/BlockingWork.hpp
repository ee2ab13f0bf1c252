#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace corvane {

// The one way main-thread models run file-system work and other blocking calls: `work` runs on a
// thread of the shared pool, and its value comes back to `done` on the main thread, exactly once.
// There is no failure of its own: work that can fail returns a value that carries the failure.
// Calls are not ordered with each other; a caller that must not overlap its own runs guards that
// itself. Nothing is cancelled: the work always runs to its end. `done` is dropped only when
// `context` (a main-thread object, usually the caller) has gone away by then; with no context it
// always runs.
//
// `work` must not touch main-thread state: copy what it needs into it and apply the value in `done`.
class BlockingWork {
public:
    BlockingWork() = delete;

    template <class Work, class Done>
    static void run(QObject* context, Work work, Done done) {
        using Result = std::invoke_result_t<Work&>;
        static_assert(!std::is_void_v<Result>, "blocking work hands back a value");
        struct Task {
            QPointer<QObject> guard;  // made and read on the main thread only
            bool guarded;
            Work work;
            std::optional<Done> done;
            std::optional<Result> value;
        };
        auto task = std::make_shared<Task>(
            Task{QPointer<QObject>(context), context != nullptr, std::move(work), std::move(done), std::nullopt});
        QThreadPool::globalInstance()->start([task] {
            task->value.emplace(task->work());
            // The application object outlives every pool task, so the hop goes through it and the
            // context is checked once the value is back on the main thread.
            if (QCoreApplication* application = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    application,
                    [task] {
                        // Taken out here, so whatever `done` holds is let go on the main thread.
                        Done finish = std::move(*task->done);
                        task->done.reset();
                        if (task->guarded && !task->guard) return;
                        finish(std::move(*task->value));
                    },
                    Qt::QueuedConnection);
        });
    }
};

}  // namespace corvane
