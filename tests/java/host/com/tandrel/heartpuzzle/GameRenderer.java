package com.tandrel.heartpuzzle;

// The host's renderer: the game's entry points for surface, frames, input and
// lifecycle. Touch positions are pixels of the surface, origin top left.
public final class GameRenderer {
    public static final int TOUCH_DOWN = 0, TOUCH_MOVE = 1, TOUCH_UP = 2, TOUCH_CANCEL = 3;
    public static final int KEYCODE_BACK = 4, KEYCODE_MENU = 82;

    public static native void nativeInit(String assetDir, String dataDir);
    public static native void nativeSetLanguage(String bcp47);
    public static native void nativeSurfaceCreated(int width, int height);
    public static native void nativeDrawFrame(float dt);
    public static native void nativeDrawFramesOnNativeThread(int frames, float dt);
    public static native void nativeTouches(int phase, int[] ids, float[] xs, float[] ys);
    public static native void nativeKey(int keyCode);
    public static native void nativeAccelerometer(float x, float y, float z);
    public static native void nativePause();
    public static native void nativeResume();
    // The frame into a direct buffer of width * height * 4 bytes (native-order
    // ARGB ints, rows top to bottom); the box {x, y, w, h} changed since the
    // last copy, or null.
    public static native int[] nativeCopyFrame(java.nio.ByteBuffer frame);
    // "gl <version>" or "cpu": what draws the frames since the last surface.
    public static native String nativeRenderer();
    // The next frames of sound (44.1 kHz, interleaved stereo, 16 bit) into a
    // direct buffer of 2 * frames shorts; returns frames.
    public static native int nativeRenderAudio(java.nio.ShortBuffer out, int frames);
    // The object whose showMessage(String title, String message) shows the
    // game's message boxes, on the engine thread; null: the game draws them.
    public static native void nativeSetMessageHandler(Object handler);
    // The game as JSON: "tree", "find FRAME", "state" or "events".
    public static native String nativeInspect(String command);
    // Opens the screen of a level tag at once; it enters with the next frame.
    public static native void nativeOpenLevel(int tag);
    // Before the surface: a fixed wall clock and pictures that never keep a
    // scene waiting, so replays come out the same.
    public static native void nativeUseFixedClock(double epochSeconds);
}
