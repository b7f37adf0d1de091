package com.tandrel.hosttest;

import static com.tandrel.hosttest.Checks.check;
import static com.tandrel.hosttest.Checks.frames;
import static com.tandrel.hosttest.Checks.finish;

import com.tandrel.heartpuzzle.GameRenderer;
import com.tandrel.utils.JavaExitUtils;
import com.tandrel.utils.JniUtils;
import java.io.File;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.IntBuffer;
import java.util.List;

// Runs the game library inside this VM as the app would: load, surface, frames,
// touches, keys, lifecycle, callbacks; and checks what reached the host. With
// the test-only GL library, the surface is a GL context current on this
// thread, as in an app's GL view, and the frames drawn into it are compared
// with the CPU renderer's.
// Arguments: library path, asset directory, data directory, GL test library
// path ("-" when it was not built: no EGL on the build machine, so no GL in
// the game library either).
public final class HostTest {
    static final int W = 1340, H = 640;
    // GL and CPU frames of one state, with the tolerance of the renderer
    // comparison tests (tests/hosts/gl/gl_compare.h): the two filter and
    // antialias differently, so a pixel matches when each channel is within
    // LEVELS of the other frame's, or of the range that channel spans over
    // the 3x3 pixels around it there, both ways; at most STRAY_PIXELS match
    // neither way. A missing, moved or wrongly tinted sprite fails.
    static final int LEVELS = 12;
    static final int STRAY_PIXELS = 40;

    // The shared pictures decode off the engine thread, so the menu arrives a
    // few real milliseconds after launch, however many frames that takes.
    private static void framesUntilTheMenu() throws InterruptedException {
        String asked = "{\"group\":\"ad\", \"func\":\"checkAdWallScore\", \"attr\":{}}";
        for (int i = 0; i < 2000 && !JniUtils.requests.contains(asked); i++) {
            GameRenderer.nativeDrawFrame(1f / 60);
            Thread.sleep(2);
        }
    }

    private static void seconds(double s) { frames((int) Math.ceil(s * 60)); }

    // The library runs on the real clock: a scene enters once its pictures
    // are decoded, however few frames that took. Frames until `done`.
    private static boolean framesUntil(java.util.function.BooleanSupplier done) {
        long end = System.nanoTime() + 20_000_000_000L;
        while (!done.getAsBoolean()) {
            if (System.nanoTime() > end) return false;
            frames(1);
        }
        return true;
    }

    private static long requestsOf(String func) {
        synchronized (JniUtils.class) {
            return JniUtils.requests.stream().filter(r -> r.contains("\"func\":\"" + func + "\"")).count();
        }
    }

    // A tap at a design point (origin bottom left) of the 1340 x 640 surface.
    private static void tap(float x, float y) {
        float px = x, py = H - y;
        GameRenderer.nativeTouches(GameRenderer.TOUCH_DOWN, new int[] {0}, new float[] {px}, new float[] {py});
        frames(1);
        GameRenderer.nativeTouches(GameRenderer.TOUCH_UP, new int[] {0}, new float[] {px}, new float[] {py});
        frames(1);
    }

    private static String stored(File data, String key) throws Exception {
        return SavedSettings.value(data, key);
    }

    private static boolean isExitQuestion(String[] d) {
        return d[0].equals("提示") && d[1].equals("你确定要退出游戏？") && d[2].equals("true");
    }

    private static ByteBuffer frameBuffer() {
        return ByteBuffer.allocateDirect(W * H * 4).order(ByteOrder.nativeOrder());
    }

    private static int[] pixels(ByteBuffer b) {
        IntBuffer ints = b.asIntBuffer();
        int[] out = new int[ints.remaining()];
        ints.get(out);
        return out;
    }

    private static int colours(int[] frame) {
        java.util.HashSet<Integer> seen = new java.util.HashSet<>();
        for (int i = 0; i < frame.length && seen.size() < 64; i += 97) seen.add(frame[i]);
        return seen.size();
    }

    private static int channel(int pixel, int shift) { return (pixel >>> shift) & 0xFF; }

    // Whether the channel of `a` at (x, y) lies within LEVELS of the range of
    // that channel over the 3x3 pixels around (x, y) in `b`.
    private static boolean nearby(int[] a, int[] b, int x, int y, int shift) {
        int lo = 255, hi = 0;
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) {
                int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= W || ny >= H) continue;
                int c = channel(b[ny * W + nx], shift);
                lo = Math.min(lo, c);
                hi = Math.max(hi, c);
            }
        int v = channel(a[y * W + x], shift);
        return v >= lo - LEVELS && v <= hi + LEVELS;
    }

    // How two frames differ; null when they match within the tolerance.
    private static String difference(int[] a, int[] b) {
        if (a.length != b.length) return "sizes differ";
        int strays = 0, worst = 0;
        for (int i = 0; i < a.length; i++) {
            int x = i % W, y = i / W;
            boolean stray = false;
            for (int shift = 0; shift < 32; shift += 8) {
                int d = Math.abs(channel(a[i], shift) - channel(b[i], shift));
                worst = Math.max(worst, d);
                if (d > LEVELS && !(nearby(a, b, x, y, shift) && nearby(b, a, x, y, shift))) stray = true;
            }
            if (stray) strays++;
        }
        String figures = strays + " stray pixels (at most " + STRAY_PIXELS + "), worst " + worst + " in place";
        System.out.println("     " + figures);
        return strays <= STRAY_PIXELS ? null : figures;
    }

    // Every pixel outside the box is as it was.
    private static boolean sameOutside(int[] before, int[] after, int[] box) {
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                boolean inside = box != null && x >= box[0] && x < box[0] + box[2] && y >= box[1] && y < box[1] + box[3];
                if (!inside && before[y * W + x] != after[y * W + x]) return false;
            }
        return true;
    }

    private static boolean throwsIllegalArgument(Runnable r) {
        try {
            r.run();
            return false;
        } catch (IllegalArgumentException expected) {
            return true;
        }
    }

    public static void main(String[] args) throws Exception {
        String library = args[0];
        File data = new File(args[2]);
        String glLibrary = args.length > 3 ? args[3] : "-";
        if (data.exists()) {
            for (File f : data.listFiles()) f.delete();
        }
        data.mkdirs();

        System.load(library);
        boolean gl = false;
        if (glLibrary.equals("-")) {
            System.out.println("skip GL run: built without EGL, so without GL drawing and the test's GL context");
        } else {
            System.load(glLibrary);
            String problem = GlTestContext.makeCurrent(W, H, 8);
            check(problem == null, "an ES 2 context is current on the Java thread: " + problem);
            gl = problem == null;
            if (gl) System.out.println("     " + GlTestContext.version());
        }

        // Callbacks before the data folder is named wait for it, then land in
        // its settings (not the default folder's).
        JniUtils.setIsHidden(1);
        JniUtils.addShareScore(5);
        JniUtils.addShareScore(5);
        GameRenderer.nativeInit(args[1], data.getAbsolutePath());
        check("260".equals(stored(data, "key_score")) && "1".equals(stored(data, "key_is_hidder")),
              "callbacks made before nativeInit are stored in its folder: " + stored(data, "key_score"));
        GameRenderer.nativeSurfaceCreated(W, H);
        framesUntilTheMenu();
        String renderer = GameRenderer.nativeRenderer();
        check(gl ? renderer.startsWith("gl ") : renderer.equals("cpu"), "frames drawn by " + renderer);
        framesUntil(() -> requestsOf("checkAdWallScore") > 0);
        frames(120);
        check(JniUtils.requests.contains("{\"group\":\"ad\", \"func\":\"checkAdWallScore\", \"attr\":{}}"),
              "the main menu asked for the ad wall score: " + JniUtils.requests);

        tap(20, 620);  // an empty corner
        GameRenderer.nativeAccelerometer(0f, -0.2f, -0.98f);
        GameRenderer.nativeKey(GameRenderer.KEYCODE_MENU);
        frames(5);

        // From a thread the VM did not start, host classes are still found
        // (they live in this test's own class loader, not the system one).
        // This is the first lookup of the exit class, so no cache hides it.
        GameRenderer.nativeKey(GameRenderer.KEYCODE_BACK);
        GameRenderer.nativeDrawFramesOnNativeThread(2, 1f / 60);
        check(JavaExitUtils.dialogs.size() == 1 && isExitQuestion(JavaExitUtils.dialogs.get(0)),
              "back on the main menu asks the exit question, from a native thread");

        GameRenderer.nativeKey(GameRenderer.KEYCODE_BACK);
        frames(1);
        check(JavaExitUtils.dialogs.size() == 2 && isExitQuestion(JavaExitUtils.dialogs.get(1)),
              "back on the main menu asks the exit question");

        // Surface lost and made again (a new context, with GL); background and back.
        if (gl) GlTestContext.makeCurrent(W, H, 8);
        GameRenderer.nativeSurfaceCreated(W, H);
        frames(3);
        GameRenderer.nativePause();
        frames(3);
        GameRenderer.nativeResume();
        frames(3);
        check(JniUtils.requests.stream().filter(r -> r.contains("checkAdWallScore")).count() == 1,
              "a new surface does not launch the game again");

        hostCallbacks(data);
        int[] paused = pauseDialog(gl);
        copyFrames(paused, gl);

        List<String> requests = JniUtils.requests;
        for (String r : requests) check(r.startsWith("{\"group\":\"") && r.endsWith("}}"), "request shape: " + r);
        finish();
    }

    // Every host callback, each stored by the time it returns: no frame comes
    // between (an app in the background draws none).
    private static void hostCallbacks(File data) throws Exception {
        String before = stored(data, "key_score");
        int coins = before == null ? 250 : Integer.parseInt(before);
        JniUtils.setADFrequency(3);
        JniUtils.setIsHiddenAD(0);
        JniUtils.setIsKTPLAY(1);
        JniUtils.setShareAddCoinPic(20);
        JniUtils.setIsHidden(7);
        JniUtils.addShareScore(15);
        check("1".equals(stored(data, "key_is_hidder")), "setIsHidden(7) stored true");
        check(String.valueOf(coins + 15).equals(stored(data, "key_score")),
              "addShareScore(15) stored " + (coins + 15) + " coins, found " + stored(data, "key_score"));
        JniUtils.addShareScore(-5);
        check(String.valueOf(coins + 10).equals(stored(data, "key_score")), "a negative reward lowers the coins");

        // From the UI thread while this one draws: every reward lands once.
        Thread ui = new Thread(() -> {
            for (int i = 0; i < 50; i++) JniUtils.addShareScore(2);
        }, "ui");
        ui.start();
        while (ui.isAlive()) frames(1);
        ui.join();
        check(String.valueOf(coins + 110).equals(stored(data, "key_score")),
              "rewards from another thread while frames run: " + stored(data, "key_score"));
        frames(10);
    }

    // Level tag 1 behind its pause dialog: nothing moves, so every frame is
    // the same and two renderers can be compared on it. Returns the frame the
    // GL context shows (null without GL).
    private static int[] pauseDialog(boolean gl) {
        // The banner request goes out as a scene enters the stage.
        long banners = requestsOf("closeAdBanner");
        tap(670, 160);  // play
        check(framesUntil(() -> requestsOf("closeAdBanner") > banners), "play opens the level selector");
        seconds(2);
        long selectorBanners = requestsOf("closeAdBanner");
        tap(770, 370);  // the first cover
        check(framesUntil(() -> requestsOf("closeAdBanner") > selectorBanners), "the first cover opens its level");
        seconds(1);
        tap(1270, 585);  // pause
        seconds(0.5);
        if (!gl) return null;

        int[] drawn = GlTestContext.readPixels(W, H);
        check(colours(drawn) >= 8, "the GL context shows the level: " + colours(drawn) + " colours");
        frames(2);
        check(difference(drawn, GlTestContext.readPixels(W, H)) == null, "the paused level draws the same again");

        // The context is lost: a new one, and the next frames are the same.
        GlTestContext.makeCurrent(W, H, 8);
        GameRenderer.nativeSurfaceCreated(W, H);
        check(GameRenderer.nativeRenderer().startsWith("gl "), "a new context draws with GL again");
        frames(2);
        int[] again = GlTestContext.readPixels(W, H);
        check(difference(drawn, again) == null, "after the context was lost the frame is the one before");

        // A view without stencil bits cannot have the GL renderer: the CPU
        // draws, and its frames still show in the view.
        GlTestContext.makeCurrent(W, H, 0);
        GameRenderer.nativeSurfaceCreated(W, H);
        check(GameRenderer.nativeRenderer().equals("cpu"), "no stencil bits: the CPU draws");
        frames(2);
        String d = difference(drawn, GlTestContext.readPixels(W, H));
        check(d == null, "the view without stencil shows the CPU frames" + (d == null ? "" : ": " + d));
        return drawn;
    }

    // Without a context the CPU draws and nativeCopyFrame hands frames over:
    // the whole frame first, then only the box that changed.
    private static void copyFrames(int[] glFrame, boolean gl) {
        if (gl) GlTestContext.destroy();
        GameRenderer.nativeSurfaceCreated(W, H);
        check(GameRenderer.nativeRenderer().equals("cpu"), "no context: the CPU draws");
        frames(2);

        ByteBuffer buffer = frameBuffer();
        int[] box = GameRenderer.nativeCopyFrame(buffer);
        check(box != null && box[0] == 0 && box[1] == 0 && box[2] == W && box[3] == H,
              "the first copy after a new surface is the whole frame: " + java.util.Arrays.toString(box));
        int[] cpu = pixels(buffer);
        check(colours(cpu) >= 8 && (cpu[0] >>> 24) == 0xFF, "the copied frame shows the level, opaque");
        if (glFrame != null) {
            String d = difference(glFrame, cpu);
            check(d == null, "the GL frame is the CPU frame within the tolerance" + (d == null ? "" : ": " + d));
        }

        frames(5);
        check(GameRenderer.nativeCopyFrame(frameBuffer()) == null, "nothing changed behind the pause dialog");

        tap(865, 465);  // close the dialog: the level moves again
        int[] last = cpu;
        int boxes = 0;
        for (int round = 0; round < 6; round++) {
            frames(round + 1);
            ByteBuffer next = frameBuffer();
            int[] changed = GameRenderer.nativeCopyFrame(next);
            int[] now = pixels(next);
            if (changed != null) boxes++;
            check(sameOutside(last, now, changed),
                  "outside the box " + java.util.Arrays.toString(changed) + " the frame is as copied before");
            last = now;
        }
        check(boxes > 0, "the running level changes something");

        check(throwsIllegalArgument(() -> GameRenderer.nativeCopyFrame(ByteBuffer.allocate(W * H * 4))),
              "a heap buffer is refused");
        check(throwsIllegalArgument(() -> GameRenderer.nativeCopyFrame(ByteBuffer.allocateDirect(W * H))),
              "a buffer too small is refused");
    }
}
