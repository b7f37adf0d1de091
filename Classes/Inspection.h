#pragma once
// The game seen from outside, as JSON, for hosts that test or replay it (the
// headless driver, the Java host's protocol program): the running scene's
// tree, the nodes showing a frame, the progress, and a journal of what the
// game did (screens, sounds, requests, dialogs). Read-only: nothing here
// changes the game.
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace eng {
class Node;
struct AudioEvent;
}  // namespace eng

namespace hp::inspect {

// The running screen's own layer (the first child of the running scene, or of
// the scene a transition brings in), and its class ("" without one).
eng::Node* content();
std::string contentClass();
std::vector<eng::Node*> nodesShowingFrame(const std::string& frame);

// Whole answers: {"ok":true,"scene":...}, {"ok":true,"nodes":[...]},
// {"ok":true,"state":{...}}.
std::string treeJson();
std::string findJson(const std::string& frame);
std::string stateJson();

// One journal entry each, as a JSON object; "" for audio calls not reported.
std::string audioEventJson(const eng::AudioEvent& event);
std::string hostRequestJson(const std::string& text);
std::string exitDialogJson(const std::string& title, const std::string& message, bool flag);
std::string messageBoxJson(const std::string& title, const std::string& message);
std::string sceneJson(const std::string& contentClass);
// An entry with its time as its first member.
std::string timedEvent(double t, const std::string& json);

// What the game did, each entry with its time, until taken. Bounded: past
// kMaxEntries the oldest go, so a host that never asks keeps little. Any thread.
class Journal {
public:
    static constexpr std::size_t kMaxEntries = 4096;
    void record(double t, std::string json);
    // {"ok":true,"events":[{"t":..., ...}, ...]}, and forgotten.
    std::string takeJson();
    void clear();

private:
    struct Entry {
        double t;
        std::string json;
    };
    std::mutex mutex_;
    std::deque<Entry> entries_;
};

}  // namespace hp::inspect
