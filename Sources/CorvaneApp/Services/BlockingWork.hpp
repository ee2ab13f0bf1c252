#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <functional>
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

    // Work a part hands aside, for a caller to run where it likes: it gives back the step that
    // applies its value, which runs on the main thread. The work copies what it needs and touches
    // no main-thread state; the step checks itself that its owner is still there.
    using Work = std::function<std::function<void()>()>;
    using Aside = std::function<void(Work)>;

    // Runs the work on the shared pool and its step on the main thread.
    static Aside onPool() {
        return [](Work work) {
            run(nullptr, std::move(work), [](std::function<void()> then) {
                if (then) then();
            });
        };
    }
    // Through `aside`; without one, work and step run at once, in the caller.
    static void runAside(const Aside& aside, Work work) {
        if (aside) return aside(std::move(work));
        if (auto then = work()) then();
    }
    // `compute` through `aside`, and its value to `apply` on the main thread. `apply` is made, run
    // and let go on the main thread only, so it may hold main-thread objects; `compute` holds
    // only what any thread may use.
    template <class Compute, class Apply>
    static void runAside(const Aside& aside, Compute compute, Apply apply) {
        using Value = std::invoke_result_t<Compute&>;
        static_assert(!std::is_void_v<Value>, "work handed aside hands back a value");
        auto kept = std::make_shared<std::optional<Apply>>(std::move(apply));
        runAside(aside, [compute = std::move(compute), kept = std::move(kept)]() mutable -> std::function<void()> {
            auto value = std::make_shared<std::optional<Value>>(compute());
            // Moved out, so that this work holds nothing of the main thread's once it ran.
            return [kept = std::move(kept), value = std::move(value)] {
                if (!*kept) return;
                Apply finish = std::move(**kept);
                kept->reset();
                finish(std::move(**value));
            };
        });
    }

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
