#pragma once
// One game's engine: the director (with its scheduler, action manager, touch
// dispatcher and input broadcaster), the autorelease pool, the texture cache
// and its loader thread, the sprite frames, the text rasterizer, the files,
// the stored settings and the notifications, all made fresh for it and torn
// down in its destructor, in one written order.
//
// The static accessors the game uses (Director::getInstance(),
// TextureCache::shared(), ...) reach the current engine: the one made last
// and not yet destroyed. Engines nest (a test's engine under a driver's) and
// must be destroyed in the reverse order of their making. The parts that run
// on the engine thread alone (director, pool, textures, frames, text) must be
// used on the thread that made the engine; debug builds check that, and that
// an engine exists at all. The files, settings and notifications may be
// reached from any thread (the host's callbacks write settings from theirs).
#include <memory>
#include <thread>

namespace eng {

class AudioEngine;
class AutoreleasePool;
class Director;
class FileUtils;
class Host;
class NotificationCenter;
class Renderer;
class SpriteFrameCache;
class TextRasterizer;
class TextureCache;
class UserDefault;

class Engine {
public:
    // Something the host made for drawing (a GL context) that must outlive
    // the renderer drawing into it and go right after it.
    class Resource {
    public:
        virtual ~Resource() = default;
    };

    Engine();
    // Scenes leave, then the textures go, then the renderer, then its context.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The current engine, or null when there is none.
    static Engine* current();
    // The current engine. Debug builds assert that there is one and, unless
    // anyThread, that the caller is on the thread that made it. A release
    // build without one gets a process-wide engine, so a stray call cannot crash.
    static Engine& get(bool anyThread = false);

    bool isEngineThread() const { return std::this_thread::get_id() == thread_; }
    // For a host that makes the engine on one thread and runs its frames on
    // another (the Java bridge): the calling thread becomes the engine's.
    void moveToThisThread() { thread_ = std::this_thread::get_id(); }

    Director& director() { return *director_; }
    AutoreleasePool& pool() { return *pool_; }
    TextureCache& textures() { return *textures_; }
    SpriteFrameCache& spriteFrames() { return *frames_; }
    TextRasterizer& text() { return *text_; }
    FileUtils& files() { return *files_; }
    UserDefault& settings() { return *settings_; }
    NotificationCenter& notifications() { return *notifications_; }

    // The sound and the message boxes: not owned, null for the defaults
    // (AudioEngine::shared(), Host::shared() say which).
    void setAudio(AudioEngine* audio) { audio_ = audio; }
    AudioEngine* audio() const { return audio_; }
    void setHost(Host* host) { host_ = host; }
    Host* host() const { return host_; }

    // A renderer the engine owns and tears down after the textures, and the
    // context it draws into, torn down right after it. The director draws
    // with the renderer (Director::setRenderer for one the host owns).
    void adoptRenderer(std::unique_ptr<Renderer> renderer, std::unique_ptr<Resource> context = nullptr);
    Renderer* ownRenderer() const { return renderer_.get(); }

private:
    Engine* previous_ = nullptr;
    std::thread::id thread_;
    // Declared in the order of making; the destructor takes them apart.
    std::unique_ptr<FileUtils> files_;
    std::unique_ptr<UserDefault> settings_;
    std::unique_ptr<NotificationCenter> notifications_;
    std::unique_ptr<AutoreleasePool> pool_;
    std::unique_ptr<TextRasterizer> text_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<SpriteFrameCache> frames_;
    std::unique_ptr<Director> director_;
    std::unique_ptr<Resource> context_;
    std::unique_ptr<Renderer> renderer_;
    AudioEngine* audio_ = nullptr;
    Host* host_ = nullptr;
};

}  // namespace eng
