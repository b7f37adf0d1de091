package com.tandrel.hosttest;

// The app's GL view, played by a test-only library: an OpenGL ES 2 context
// current on the calling thread, drawing into framebuffer 0.
public final class GlTestContext {
    // Null when the context is current, else what went wrong.
    public static native String makeCurrent(int width, int height, int stencilBits);
    public static native void destroy();
    public static native String version();
    // Framebuffer 0 as ARGB ints, rows top to bottom.
    public static native int[] readPixels(int width, int height);
}
