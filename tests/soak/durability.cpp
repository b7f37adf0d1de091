// heartpuzzle-durability: runs the headless program on one data folder through
// purchases, wins and share rewards, kills it with SIGKILL at random moments,
// and after every kill reads the stored settings back. They must be intact and
// hold exactly one of the states the commands lead through, no older than the
// last one the program acknowledged.
//
//   heartpuzzle-durability PROGRAM [--kills N] [--seed N] [--work DIR]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/UserDefault.h"

namespace fs = std::filesystem;

namespace {

// The stored values the commands move.
struct State {
    int score = 0, strategy = 0, current = 0, last = 0;
    bool operator==(const State&) const = default;
    std::string text() const {
        return "score " + std::to_string(score) + ", walkthroughs " + std::to_string(strategy) +
               ", current " + std::to_string(current) + ", furthest " + std::to_string(last);
    }
};

constexpr State kFirstStart{250, 1, 2, 2};

bool readStored(const fs::path& file, State& out, std::string& problem) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = "no settings file";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    eng::UserDefault::Values values;
    if (!eng::UserDefault::deserialize(ss.str(), values, &problem)) return false;
    auto get = [&](const char* key, int dflt) {
        auto it = values.find(key);
        return it == values.end() ? dflt : it->second.value;
    };
    out = {get("key_score", -999), get("key_strategy_left", -999), get("key_current_level", 2),
           get("key_last_level", 2)};
    return true;
}

// One command and the states its stored writes pass through, in order
// (several for a skip of the furthest level: the price, the next tag, the pay).
struct Step {
    std::string line;
    std::vector<State> states;
};

// The model of what each command stores, from the rules of the game.
class Model {
public:
    explicit Model(State s) : s_(s) {}
    const State& state() const { return s_; }

    // The fallback level (the protocol's tag 26), whatever has been built; it
    // stores 0 as the current level.
    Step gotoFallback() {
        Step st{"goto 26", {}};
        s_.current = 0;
        won_ = false;
        st.states.push_back(s_);
        return st;
    }
    Step skip() {
        Step st{"tap 340 590", {}};
        if (won_ || s_.score < 100) return st;
        s_.score -= 100;
        st.states.push_back(s_);
        if (s_.current == s_.last) {
            s_.last = s_.current + 1;
            st.states.push_back(s_);
            s_.score += 10;
            st.states.push_back(s_);
        }
        won_ = true;
        return st;
    }
    Step share(int coins) {
        Step st{"host addShareScore " + std::to_string(coins), {}};
        s_.score += coins;
        st.states.push_back(s_);
        return st;
    }

private:
    State s_;
    bool won_ = false;
};

int intField(const std::string& json, const std::string& key) {
    auto at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return -99999;
    return std::atoi(json.c_str() + at + key.size() + 3);
}

struct Child {
    pid_t pid = -1;
    int in = -1, out = -1;
    std::string buffer;
};

Child launch(const std::string& program, const fs::path& data) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) std::exit(2);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        close(toChild[1]);
        close(fromChild[0]);
        std::string d = data.string();
        execl(program.c_str(), program.c_str(), "--data", d.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    return {pid, toChild[1], fromChild[0], {}};
}

// One answer line, or false when none came within the time.
bool readLine(Child& c, std::string& line, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto nl = c.buffer.find('\n');
        if (nl != std::string::npos) {
            line = c.buffer.substr(0, nl);
            c.buffer.erase(0, nl + 1);
            return true;
        }
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
        if (left <= 0) return false;
        pollfd p{c.out, POLLIN, 0};
        if (poll(&p, 1, left) <= 0) return false;
        char buf[4096];
        ssize_t n = read(c.out, buf, sizeof buf);
        if (n <= 0) return false;
        c.buffer.append(buf, static_cast<size_t>(n));
    }
}

void send(Child& c, const std::string& line) {
    std::string l = line + "\n";
    if (write(c.in, l.data(), l.size()) != static_cast<ssize_t>(l.size())) {
        // The program may be gone already; the check after the kill tells.
    }
}

void kill9(Child& c) {
    kill(c.pid, SIGKILL);
    int status = 0;
    waitpid(c.pid, &status, 0);
    close(c.in);
    close(c.out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: heartpuzzle-durability PROGRAM [--kills N] [--seed N] [--work DIR]\n");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    std::string program = argv[1];
    int kills = 30;
    unsigned seed = 1;
    fs::path work = fs::temp_directory_path() / ("hp-durability-" + std::to_string(getpid()));
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--kills")
            kills = std::atoi(argv[i + 1]);
        else if (a == "--seed")
            seed = static_cast<unsigned>(std::atoi(argv[i + 1]));
        else if (a == "--work")
            work = argv[i + 1];
    }
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path file = work / "UserDefault.xml";
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    State known = kFirstStart;  // what the file holds at the start of a run
    int failures = 0, checked = 0, acknowledgedTotal = 0, killedMidCommand = 0;
    for (int run = 0; run < kills && failures == 0; ++run) {
        Child c = launch(program, work);
        // The launch itself stores the first-start values when there is no file.
        std::string line;
        send(c, "state");
        if (!readLine(c, line, 20000)) {
            std::fprintf(stderr, "run %d: the program did not answer\n", run);
            kill9(c);
            return 1;
        }
        State started{intField(line, "score"), intField(line, "strategyLeft"),
                      intField(line, "currentLevelTag"), intField(line, "lastLevelTag")};
        if (!(started == known)) {
            std::fprintf(stderr, "run %d: started with %s, the file held %s\n", run, started.text().c_str(),
                         known.text().c_str());
            ++failures;
            kill9(c);
            break;
        }

        // Which class plays the furthest tag depends on the levels built so
        // far (an unbuilt tag plays the fallback level, which stores tag 0;
        // the protocol reaches it as tag 26): ask the game.
        int furthest = known.last;
        int probeTag = furthest <= 24 ? furthest : 26;
        send(c, "goto " + std::to_string(probeTag));
        send(c, "state");
        if (!readLine(c, line, 20000) || !readLine(c, line, 20000)) {
            std::fprintf(stderr, "run %d: no answer to goto\n", run);
            kill9(c);
            return 1;
        }
        known.current = intField(line, "currentLevelTag");
        bool furthestBuilt = known.current == probeTag && probeTag <= 24;

        // The plan: one try at the furthest level (a skip wins it), then
        // purchases on the fallback level and share rewards.
        Model model(known);
        std::vector<Step> steps;
        steps.push_back(model.share(50));
        steps.push_back(model.skip());
        for (int k = 0; k < 12; ++k) {
            steps.push_back(model.share(pick(0, 1) ? 5 : 50));
            steps.push_back(model.share(50));
            steps.push_back(model.gotoFallback());
            steps.push_back(model.skip());
        }
        (void)furthestBuilt;
        // Every state the file may legally hold from the last acknowledged
        // command on: the acknowledged state itself, then each write of the
        // commands in flight.
        std::vector<State> timeline{known};
        std::vector<size_t> doneAt;  // timeline index once command i is done
        for (auto& st : steps) {
            for (auto& s : st.states) timeline.push_back(s);
            doneAt.push_back(timeline.size() - 1);
        }

        // Queue every command at once, read the answers up to a random one,
        // then kill a random moment later, mostly while the rest still runs.
        size_t stopAt = static_cast<size_t>(pick(0, static_cast<int>(steps.size())));
        std::string batch;
        for (auto& st : steps) batch += st.line + "\nstate\n";
        size_t sent = steps.size(), answered = 0;
        send(c, batch.substr(0, batch.size() - 1));
        bool mismatch = false;
        while (answered < stopAt) {
            std::string a, s;
            if (!readLine(c, a, 5000) || !readLine(c, s, 5000)) break;
            State now{intField(s, "score"), intField(s, "strategyLeft"), intField(s, "currentLevelTag"),
                      intField(s, "lastLevelTag")};
            State want = timeline[doneAt[answered]];
            if (!(now == want)) {
                std::fprintf(stderr, "run %d: after \"%s\" the game holds %s, expected %s\n", run,
                             steps[answered].line.c_str(), now.text().c_str(), want.text().c_str());
                mismatch = true;
                break;
            }
            ++answered;
        }
        usleep(static_cast<useconds_t>(pick(0, 3000)));
        kill9(c);
        if (mismatch) {
            ++failures;
            break;
        }
        acknowledgedTotal += static_cast<int>(answered);
        killedMidCommand += sent > answered;

        State stored;
        std::string problem;
        if (!readStored(file, stored, problem)) {
            std::fprintf(stderr, "run %d: the settings file does not read back: %s\n", run, problem.c_str());
            ++failures;
            break;
        }
        if (fs::exists(work / "UserDefault.xml.corrupt")) {
            std::fprintf(stderr, "run %d: the game found its settings damaged\n", run);
            ++failures;
            break;
        }
        size_t lo = answered ? doneAt[answered - 1] : 0;
        size_t hi = sent ? doneAt[sent - 1] : 0;
        bool found = false;
        for (size_t i = lo; i <= hi && !found; ++i) found = timeline[i] == stored;
        if (!found) {
            std::fprintf(
                stderr,
                "run %d: after %zu acknowledged of %zu sent commands the file holds %s; expected %s or a "
                "later state up to %s\n",
                run, answered, sent, stored.text().c_str(), timeline[lo].text().c_str(),
                timeline[hi].text().c_str());
            ++failures;
            break;
        }
        if (stored == kFirstStart && lo > 0) {
            std::fprintf(stderr, "run %d: the file went back to first-start values\n", run);
            ++failures;
            break;
        }
        ++checked;
        known = stored;
    }
    std::printf(
        "kills %d, files checked %d, commands acknowledged %d, kills with commands in flight %d, "
        "final state: %s, failures %d\n",
        kills, checked, acknowledgedTotal, killedMidCommand, known.text().c_str(), failures);
    if (failures == 0) fs::remove_all(work);
    return failures ? 1 : 0;
}
