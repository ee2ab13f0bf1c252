#pragma once

#include <deque>
#include <string>
#include <vector>

#include "Platform/LocalModel/LocalModel.hpp"

namespace corvane::test {

// A scripted local model: its availability is set by the test, and each request takes the next
// scripted answer (a text or a failure), delivered through the event loop as a server's would be.
// A request with no answer scripted stays open until answerNext().
class FakeLocalModel final : public LocalModel {
public:
    struct Request {
        std::string instructions;
        std::string prompt;
        Options options;
    };

    void setAvailability(ModelAvailability availability) {
        if (availability == availability_) return;
        availability_ = std::move(availability);
        emit availabilityChanged();
    }
    void script(Answer answer) { scripted_.push_back(std::move(answer)); }

    ModelAvailability availability() const override { return availability_; }
    void respond(const std::string& instructions, const std::string& prompt, const Options& options,
                 Done done) override {
        requests.push_back({instructions, prompt, options});
        waiting_.push_back(std::move(done));
        if (!scripted_.empty()) {
            Answer answer = std::move(scripted_.front());
            scripted_.pop_front();
            answerNext(std::move(answer));
        }
    }
    // Calls off every open request: each answers with a stopped failure, through the event loop.
    void stopAll() override {
        while (!waiting_.empty()) answerNext(Failure{Failure::Kind::stopped, "called off"});
    }
    // Answers the oldest open request, through the event loop.
    void answerNext(Answer answer) {
        if (waiting_.empty()) return;
        Done done = std::move(waiting_.front());
        waiting_.pop_front();
        QMetaObject::invokeMethod(
            this, [done = std::move(done), answer = std::move(answer)] { done(answer); }, Qt::QueuedConnection);
    }

    std::vector<Request> requests;

private:
    ModelAvailability availability_ = ModelAvailability::ready();
    std::deque<Answer> scripted_;
    std::deque<Done> waiting_;
};

}  // namespace corvane::test
