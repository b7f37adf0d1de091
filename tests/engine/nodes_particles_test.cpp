// Particle emitters: determinism, pause, position types, files.
#include "EngineFixture.h"
#include "nodes_test_support.h"
#include "platform_test_support.h"

using namespace eng;

namespace {

// The variances spread life over 0.5 to 1.5 s, speed over 30 to 70 and angle over 60 to 120
// degrees, which gives the seed something to change.
ParticleSystem* fountain() {
    ParticleSystem* p = ParticleSystem::create(100);
    p->setEmissionRate(30);
    p->setLife(1);
    p->setLifeVar(0.5f);
    p->setSpeed(50);
    p->setSpeedVar(20);
    p->setAngle(90);
    p->setAngleVar(30);
    p->setGravity(Vec2(0, -100));
    p->setPosVar(Vec2(5, 5));
    p->setStartSize(4);
    p->setPosition(100, 100);
    return p;
}

// Positions are in the emitter's own space and in index order, so comparing two lists checks the
// order of the particles as well as their places.
std::vector<Vec2> positions(ParticleSystem* p) {
    std::vector<Vec2> out;
    for (int i = 0; i < p->getParticleCount(); ++i) out.push_back(p->particlePositionInNode(i));
    return out;
}

}  // namespace

TEST_F(EngineTest, ParticlesRepeatExactlyForASeed) {
    // Each run starts from a reset director and a new scene, and seeds the generator just before
    // the emitter is built, so that nothing from the run before can leak into the result.
    auto run = [this](long seed) {
        director->reset();
        scene = Scene::create();
        director->runWithScene(scene);
        seedRandom48(seed);
        ParticleSystem* p = fountain();
        scene->addChild(p);
        frames(90);
        return std::make_pair(p->getParticleCount(), positions(p));
    };
    auto first = run(7);
    auto again = run(7);
    auto other = run(8);
    EXPECT_EQ(first.first, again.first);
    // The comparison is exact, without tolerance: the same seed must lead to the same floats, not
    // just to similar ones.
    EXPECT_EQ(first.second, again.second);
    EXPECT_NE(first.second, other.second);
    // 30 per second living 0.5..1.5 s: about 30 alive after 1.5 s.
    EXPECT_GT(first.first, 18);
    EXPECT_LT(first.first, 42);
}

TEST_F(EngineTest, ParticlesFreezeWhileTheDirectorIsPaused) {
    ParticleSystem* p = fountain();
    scene->addChild(p);
    frames(20);
    const int count = p->getParticleCount();
    // Without this check two empty lists would compare equal below and the freeze would go
    // untested.
    ASSERT_GT(count, 0);
    const auto before = positions(p);
    director->pause();
    frames(30);
    EXPECT_EQ(p->getParticleCount(), count);
    EXPECT_EQ(positions(p), before);
    director->resume();
    // A single frame after resuming must already move the particles, which shows that the pause
    // was what held them.
    frames(1);
    EXPECT_NE(positions(p), before);
}

TEST_F(EngineTest, PositionTypeDecidesWhetherParticlesFollowTheEmitter) {
    struct Case {
        ParticleSystem::PositionType type;
        Vec2 worldShiftAfterMove;  // of the emitted particle when the emitter moves by (200, 50)
    };
    // Free and Relative both expect no shift here, where the emitter moves and its parent stands
    // still. Only Grouped carries the particle along.
    for (Case c : {Case{ParticleSystem::PositionType::Free, Vec2(0, 0)},
                   Case{ParticleSystem::PositionType::Relative, Vec2(0, 0)},
                   Case{ParticleSystem::PositionType::Grouped, Vec2(200, 50)}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // With room for one particle and no speed, a shift can be traced to the emitter's move.
        // The rate of 100 per second fills that one place in the first frames, and a life of 10 s
        // outlasts the case.
        ParticleSystem* p = ParticleSystem::create(1);
        p->setPositionType(c.type);
        p->setEmissionRate(100);
        p->setLife(10);
        p->setSpeed(0);
        p->setStartSize(4);
        p->setPosition(100, 100);
        scene->addChild(p);
        frames(2);
        ASSERT_EQ(p->getParticleCount(), 1);
        // Positions are compared in world space because the node's own space moves with the
        // emitter: a particle that stays at world (100, 100) changes from (0, 0) to (-200, -50) in
        // the node.
        const Vec2 was = p->convertToWorldSpace(p->particlePositionInNode(0));
        EXPECT_NEAR(was.x, 100, 1e-3);
        p->setPosition(300, 150);
        frames(1);
        const Vec2 now = p->convertToWorldSpace(p->particlePositionInNode(0));
        EXPECT_NEAR(now.x - was.x, c.worldShiftAfterMove.x, 1e-3);
        EXPECT_NEAR(now.y - was.y, c.worldShiftAfterMove.y, 1e-3);
        // And it is drawn there.
        nodetest::Frame f = nodetest::render(scene, 320, 160);
        // Frame rows count from the top while world y counts from the bottom: y = 100 is row 59,
        // and the grouped particle at y = 150 is row 9.
        EXPECT_GT(f.at(int(now.x), 160 - 1 - int(now.y)).a, 100);
        // The emitter must leave before the next case, or its particle at (100, 100) could satisfy
        // the pixel check in place of the new one.
        p->removeFromParent();
    }
}

TEST_F(EngineTest, ParticlesDrawInTheirColour) {
    ParticleSystem* p = ParticleSystem::create(1);
    // At 100 per second a frame of 1/60 s is due more than one particle, so the single frame run
    // below is enough to emit it.
    p->setEmissionRate(100);
    p->setLife(10);
    p->setStartSize(12);
    p->setStartColor(Color4F{1, 0, 0, 1});
    // Equal start and end colours keep the tint from changing with age, and the white texture
    // passes it through unaltered.
    p->setEndColor(Color4F{1, 0, 0, 1});
    p->setTexture(nodetest::solidTexture(2, 2, Color4B(255, 255, 255, 255)));
    p->setPosition(10, 10);
    scene->addChild(p);
    frames(1);
    nodetest::Frame f = nodetest::render(scene, 20, 20);
    // A 12-wide particle centred on 10 covers about 4 to 16, so column 10 is inside it and column
    // 2 is clear of it.
    EXPECT_TRUE(nodetest::near(f.at(10, 10), nodetest::Px{255, 255, 0, 0}, 1));
    EXPECT_EQ(f.at(2, 10).a, 0);
}

TEST_F(EngineTest, FinishedSystemStopsAndRemovesItself) {
    ParticleSystem* p = fountain();
    p->setDuration(0.5f);
    p->setLife(0.2f);
    p->setLifeVar(0);
    p->setAutoRemoveOnFinish(true);
    scene->addChild(p);
    // The scene drops the system when it finishes. This reference keeps the object alive for the
    // checks that follow its removal.
    RefPtr<ParticleSystem> keep(p);
    frames(20);
    EXPECT_TRUE(p->isActive());
    EXPECT_GT(p->getParticleCount(), 0);
    // 20 frames are a third of a second, within the 0.5 s of emission. After 60 frames, 1 s, both
    // the emission and the last particle's 0.2 s of life are over.
    frames(40);
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->getParticleCount(), 0);
    EXPECT_EQ(p->getParent(), nullptr);

    // A finished system can be started again even though it no longer has a parent.
    p->resetSystem();
    EXPECT_TRUE(p->isActive());
    p->stopSystem();
    EXPECT_FALSE(p->isActive());
}

TEST_F(EngineTest, SnowFallsFromTheTopAcrossTheWindow) {
    seedRandom48(3);
    ParticleSystem* snow = ParticleSystem::createSnow();
    scene->addChild(snow);
    frames(300);
    const Size win = director->getWinSize();
    ASSERT_GT(snow->getParticleCount(), 20);
    // The limits start at the opposite edges, so each flake can only move them outwards.
    float minX = win.width, maxX = 0;
    for (int i = 0; i < snow->getParticleCount(); ++i) {
        Vec2 w = snow->convertToWorldSpace(snow->particlePositionInNode(i));
        EXPECT_LE(w.y, win.height + 1);
        EXPECT_GE(w.x, -20);
        EXPECT_LE(w.x, win.width + 20);
        minX = std::min(minX, w.x);
        maxX = std::max(maxX, w.x);
    }
    // At least one flake must lie in the left quarter and one in the right, so snow falling from a
    // single spot would fail.
    EXPECT_LT(minX, win.width * 0.25f);
    EXPECT_GT(maxX, win.width * 0.75f);
}

TEST_F(EngineTest, EmitterFromAPropertyList) {
    testsupport::TempDir dir;
    testsupport::writeText(dir.file("nodes_emitter.plist"), R"(<?xml version="1.0"?>
<plist version="1.0"><dict>
<key>maxParticles</key><integer>40</integer>
<key>duration</key><real>-1</real>
<key>emissionRate</key><real>20</real>
<key>particleLifespan</key><real>2</real>
<key>particleLifespanVariance</key><real>0.5</real>
<key>sourcePositionx</key><real>3</real>
<key>sourcePositiony</key><real>4</real>
<key>sourcePositionVariancex</key><real>10</real>
<key>gravityy</key><real>-30</real>
<key>angle</key><real>270</real>
<key>speed</key><real>25</real>
<key>startParticleSize</key><real>16</real>
<key>finishParticleSize</key><real>8</real>
<key>startColorRed</key><real>0.5</real>
<key>finishColorAlpha</key><real>0</real>
<key>rotationEnd</key><real>90</real>
<key>positionType</key><integer>2</integer>
<key>blendAdditive</key><true/>
<key>textureFileName</key><string>nodes_no_such_texture.png</string>
</dict></plist>)");
    // The text breaks off with the dict and plist elements still open, so parsing has to fail.
    testsupport::writeText(dir.file("nodes_broken.plist"), "<plist><dict><key>maxParticles</key>");

    testsupport::LogCapture log;
    ParticleSystem* p = ParticleSystem::createWithFile(dir.file("nodes_emitter.plist"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getTotalParticles(), 40);
    EXPECT_EQ(p->getEmissionRate(), 20);
    EXPECT_EQ(p->getLife(), 2);
    EXPECT_EQ(p->getSourcePosition(), Vec2(3, 4));
    // Only the x variance and the y gravity are in the file; the absent halves must read as 0.
    EXPECT_EQ(p->getPosVar(), Vec2(10, 0));
    EXPECT_EQ(p->getGravity(), Vec2(0, -30));
    EXPECT_EQ(p->getAngle(), 270);
    EXPECT_EQ(p->getSpeed(), 25);
    EXPECT_EQ(p->getStartSize(), 16);
    EXPECT_EQ(p->getEndSize(), 8);
    EXPECT_EQ(p->getStartColor().r, 0.5f);
    EXPECT_EQ(p->getStartColor().g, 1.0f);  // missing colour keys default to white
    EXPECT_EQ(p->getEndColor().a, 0.0f);
    EXPECT_EQ(p->getEndSpin(), 90);
    EXPECT_EQ(p->getPositionType(), ParticleSystem::PositionType::Grouped);
    EXPECT_TRUE(p->isBlendAdditive());
    EXPECT_TRUE(log.hasError("nodes_no_such_texture.png"));
    // A texture that cannot be loaded is logged and replaced by the default one; the rest of the
    // emitter's settings still apply.
    EXPECT_EQ(p->getTexture(), ParticleSystem::defaultTexture());
    scene->addChild(p);
    // Half a second at 20 per second gives about 10 particles, and none dies before 1.5 s, so more
    // than 5 leaves ample slack.
    frames(30);
    EXPECT_GT(p->getParticleCount(), 5);

    // A file that does not parse and one that does not exist must end alike: an emitter that is
    // not null, is inactive and never emits.
    for (const std::string& name :
         {dir.file("nodes_broken.plist"), std::string("nodes_missing_emitter.plist")}) {
        SCOPED_TRACE(name);
        ParticleSystem* bad = ParticleSystem::createWithFile(name);
        ASSERT_NE(bad, nullptr);
        // For a name without a slash, rfind returns npos, and adding 1 wraps it to 0, so the whole
        // name is looked for.
        EXPECT_TRUE(log.hasError(name.substr(name.rfind('/') + 1)));
        EXPECT_FALSE(bad->isActive());
        scene->addChild(bad);
        frames(10);
        EXPECT_EQ(bad->getParticleCount(), 0);
    }
}
