package com.tandrel.hosttest;

import static com.tandrel.hosttest.Checks.check;
import static com.tandrel.hosttest.Checks.finish;

import com.tandrel.heartpuzzle.GameRenderer;
import com.tandrel.utils.JniUtils;
import java.io.File;
import java.io.RandomAccessFile;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.MappedByteBuffer;
import java.nio.ShortBuffer;
import java.nio.channels.FileChannel;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

// What a phone app gets from the library besides pictures, on the CPU
// renderer: the sound it pulls (menu music, an effect on it, silence when
// paused or switched off), the game's message boxes handed to the app's
// object, and natives that refuse what would corrupt memory, saves or the
// engine: read-only buffers, a second data folder, a frame drawn from inside a
// request handler, a drag far off the screen.
// Arguments: library path, test decoder library path, asset directory, data
// directory (its parent also holds another app's folder for the test).
public final class BridgeTest {
    static final int W = 1340, H = 640;
    static final int RATE = 44100, FRAME = RATE / 60;  // audio frames per 1/60 s frame

    private static String assets;

    // ---- sound pulled in step with the frames, as a host's audio thread would --------

    private static final ShortBuffer audio =
        ByteBuffer.allocateDirect(FRAME * 4).order(ByteOrder.nativeOrder()).asShortBuffer();
    // The left and right channels of everything pulled so far.
    private static short[] left = new short[0], right = new short[0];
    private static int pulled = 0;

    private static void pullFrame() {
        int n = GameRenderer.nativeRenderAudio(audio, FRAME);
        if (pulled + n > left.length) {
            left = Arrays.copyOf(left, Math.max(2 * left.length, pulled + n + RATE));
            right = Arrays.copyOf(right, left.length);
        }
        for (int i = 0; i < n; i++) {
            left[pulled + i] = audio.get(2 * i);
            right[pulled + i] = audio.get(2 * i + 1);
        }
        pulled += n;
    }

    private static void frames(int n) {
        for (int i = 0; i < n; i++) {
            GameRenderer.nativeDrawFrame(1f / 60);
            pullFrame();
        }
    }

    private static void seconds(double s) { frames((int) Math.ceil(s * 60)); }

    // Frames until `done`: scenes enter when their pictures are decoded on
    // the real clock, however few frames that took. At most 3000 frames, a
    // millisecond apart, so the sound pulled meanwhile stays small.
    private static boolean framesUntil(java.util.function.BooleanSupplier done) throws InterruptedException {
        for (int i = 0; !done.getAsBoolean(); i++) {
            if (i == 3000) return false;
            frames(1);
            Thread.sleep(1);
        }
        return true;
    }

    private static long requestsOf(String func) {
        synchronized (JniUtils.class) {
            return JniUtils.requests.stream().filter(r -> r.contains("\"func\":\"" + func + "\"")).count();
        }
    }

    private static void touch(int phase, float x, float y) {
        GameRenderer.nativeTouches(phase, new int[] {0}, new float[] {x}, new float[] {y});
    }

    // A tap at a design point (origin bottom left) of the 1340 x 640 surface.
    private static void tap(float x, float y) {
        touch(GameRenderer.TOUCH_DOWN, x, H - y);
        frames(1);
        touch(GameRenderer.TOUCH_UP, x, H - y);
        frames(1);
    }

    private static double rms(short[] s, int from, int to) {
        double sum = 0;
        for (int i = from; i < to; i++) sum += (double) s[i] * s[i];
        return Math.sqrt(sum / Math.max(1, to - from));
    }

    private static int firstSound(short[] s, int from) {
        for (int i = from; i < s.length; i++)
            if (s[i] != 0) return i;
        return -1;
    }

    private static short[] channel(short[] stereo, int c) {
        short[] out = new short[stereo.length / 2];
        for (int i = 0; i < out.length; i++) out[i] = stereo[2 * i + c];
        return out;
    }

    // Log energies in 40 bands from 100 Hz to 10 kHz, averaged over 4096-sample
    // Hann windows of s[from, from + length).
    private static double[] spectrum(short[] s, int from, int length) {
        final int n = 4096, bands = 40;
        double[] power = new double[n / 2];
        for (int start = from; start + n <= from + length; start += n) {
            double[] re = new double[n], im = new double[n];
            for (int i = 0; i < n; i++) re[i] = s[start + i] * (0.5 - 0.5 * Math.cos(2 * Math.PI * i / (n - 1)));
            fft(re, im);
            for (int k = 0; k < n / 2; k++) power[k] += re[k] * re[k] + im[k] * im[k];
        }
        double[] out = new double[bands];
        for (int k = 1; k < n / 2; k++) {
            double hz = (double) k * RATE / n;
            if (hz < 100 || hz >= 10000) continue;
            int band = (int) (bands * Math.log(hz / 100) / Math.log(100));
            out[band] += power[k];
        }
        for (int b = 0; b < bands; b++) out[b] = Math.log10(out[b] + 1);
        return out;
    }

    private static void fft(double[] re, double[] im) {
        int n = re.length;
        for (int i = 1, j = 0; i < n; i++) {
            int bit = n >> 1;
            for (; (j & bit) != 0; bit >>= 1) j ^= bit;
            j ^= bit;
            if (i < j) {
                double t = re[i]; re[i] = re[j]; re[j] = t;
                t = im[i]; im[i] = im[j]; im[j] = t;
            }
        }
        for (int len = 2; len <= n; len <<= 1) {
            double angle = -2 * Math.PI / len;
            for (int i = 0; i < n; i += len)
                for (int k = 0; k < len / 2; k++) {
                    double wr = Math.cos(angle * k), wi = Math.sin(angle * k);
                    int a = i + k, b = i + k + len / 2;
                    double xr = re[b] * wr - im[b] * wi, xi = re[b] * wi + im[b] * wr;
                    re[b] = re[a] - xr; im[b] = im[a] - xi;
                    re[a] += xr; im[a] += xi;
                }
        }
    }

    private static double correlation(double[] a, double[] b) {
        double ma = Arrays.stream(a).average().orElse(0), mb = Arrays.stream(b).average().orElse(0);
        double ab = 0, aa = 0, bb = 0;
        for (int i = 0; i < a.length; i++) {
            ab += (a[i] - ma) * (b[i] - mb);
            aa += (a[i] - ma) * (a[i] - ma);
            bb += (b[i] - mb) * (b[i] - mb);
        }
        return ab / Math.sqrt(aa * bb + 1e-12);
    }

    private static double correlation(short[] a, int aFrom, short[] b, int bFrom, int length) {
        double[] x = new double[length], y = new double[length];
        for (int i = 0; i < length; i++) {
            x[i] = a[aFrom + i];
            y[i] = b[bFrom + i];
        }
        return correlation(x, y);
    }

    private static short[] decodedLeft(String file) {
        short[] stereo = TestDecoder.decode(new File(assets, file).getPath());
        check(stereo != null, file + " decodes");
        return stereo == null ? new short[1] : channel(stereo, 0);
    }

    // Where in `music` (looping) the pulled samples just before `at` were taken
    // from: the index of the sample at `at`, or -1.
    private static int musicPositionAt(short[] music, int at) {
        final int probe = 512;
        for (int p = 0; p < music.length; p++) {
            int i = 0;
            while (i < probe && left[at - probe + i] == music[(p + i) % music.length]) i++;
            if (i == probe) return (p + probe) % music.length;
        }
        return -1;
    }

    // The menu's music as the decoded file, an effect on it, and silence when
    // the game is paused or its sound switched off.
    // Returns the count of banner requests before it tapped play.
    private static long sound() throws InterruptedException {
        short[] music = decodedLeft("merrywing3_bg_music.mp3");
        short[] click = decodedLeft("common_click3.mp3");
        short[] otherFile = decodedLeft("common_win.mp3");

        int start = firstSound(left, 0);
        check(start >= 0, "the menu's music is pulled");
        framesUntil(() -> pulled - firstSound(left, 0) >= 2 * RATE + FRAME);
        start = firstSound(left, 0);
        int from = firstSound(music, 0);
        int same = 0;
        while (same < 2 * RATE && left[start + same] == music[from + same] && right[start + same] == left[start + same])
            same++;
        check(same == 2 * RATE, "2 s of the menu's music are the decoded file, sample for sample: " + same);
        double level = rms(left, start, start + 2 * RATE);
        check(level > 1000 && level < 20000, "the music is heard at a sound level: rms " + (int) level);
        double[] heard = spectrum(left, start, 2 * RATE);
        double match = correlation(heard, spectrum(music, from, 2 * RATE));
        double other = correlation(heard, spectrum(otherFile, 0, Math.min(otherFile.length, 2 * RATE)));
        check(match > 0.95 && match > other + 0.1,
              "its spectrum is the file's: " + String.format("%.3f (another file %.3f)", match, other));

        // The sound switch on the main menu (its toggle at (345, 375)).
        tap(345, 375);
        seconds(0.2);
        int mutedFrom = pulled;
        seconds(1);
        check(rms(left, mutedFrom, pulled) == 0, "the sound switch silences the game");
        tap(345, 375);
        seconds(0.3);
        check(rms(left, pulled - RATE / 4, pulled) > 500, "switched on again, the music plays");

        GameRenderer.nativePause();
        int pausedFrom = pulled;
        for (int i = 0; i < 30; i++) pullFrame();  // an app in the background draws nothing
        check(rms(left, pausedFrom, pulled) == 0, "the app in the background is silent");
        GameRenderer.nativeResume();
        frames(20);
        check(rms(left, pulled - FRAME * 10, pulled) > 500, "back in the foreground, the music plays");

        // Play: its click over the music.
        long banners = requestsOf("closeAdBanner");
        effectOnMusic(music, click, () -> tap(670, 160), "the play button's click");
        return banners;
    }

    // What `action` adds to the music playing: pulled minus the music where
    // it stood must be the effect's file.
    private static void effectOnMusic(short[] music, short[] effect, Runnable action, String what)
        throws InterruptedException {
        int position = musicPositionAt(music, pulled);
        check(position >= 0, "the music pulled before " + what + " is the file's");
        int from = pulled;
        action.run();
        seconds(0.3);
        if (position < 0) return;
        short[] residual = new short[pulled - from];
        for (int i = 0; i < residual.length; i++)
            residual[i] = (short) Math.max(-32768, Math.min(32767, left[from + i] - music[(position + i) % music.length]));
        int at = firstSound(residual, 0), effectFrom = firstSound(effect, 0);
        int length = Math.min(effect.length - effectFrom, 3000);
        check(at >= 0 && at + length <= residual.length, what + " adds a sound to the music");
        if (at >= 0 && at + length <= residual.length) {
            double c = correlation(residual, at, effect, effectFrom, length);
            check(c > 0.98, "the sound added is " + what + "'s file: correlation " + String.format("%.3f", c));
        }
    }

    // ---- message boxes ------------------------------------------------------------

    static final class Messages {
        final List<String[]> shown = new ArrayList<>();
        public void showMessage(String title, String message) {
            shown.add(new String[] {title, message, Thread.currentThread().getName()});
        }
    }

    // ---- natives that refuse -------------------------------------------------------

    private static boolean throwsIllegal(Class<? extends RuntimeException> type, Runnable r) {
        try {
            r.run();
            return false;
        } catch (RuntimeException e) {
            return type.isInstance(e);
        }
    }

    private static String stored(File data, String key) throws Exception {
        return SavedSettings.value(data, key);
    }

    private static void readOnlyBuffers(File work) throws Exception {
        ByteBuffer backing = ByteBuffer.allocateDirect(W * H * 4);
        for (int i = 0; i < backing.capacity(); i++) backing.put(i, (byte) 0x5A);
        check(throwsIllegal(IllegalArgumentException.class, () -> GameRenderer.nativeCopyFrame(backing.asReadOnlyBuffer())),
              "a read-only view is refused");
        boolean untouched = true;
        for (int i = 0; i < backing.capacity() && untouched; i++) untouched = backing.get(i) == 0x5A;
        check(untouched, "and nothing was written through it");

        File mapped = new File(work, "mapped-frame");
        byte[] pattern = new byte[W * H * 4];
        Arrays.fill(pattern, (byte) 0x33);
        Files.write(mapped.toPath(), pattern);
        try (RandomAccessFile f = new RandomAccessFile(mapped, "r"); FileChannel ch = f.getChannel()) {
            MappedByteBuffer map = ch.map(FileChannel.MapMode.READ_ONLY, 0, pattern.length);
            check(throwsIllegal(IllegalArgumentException.class, () -> GameRenderer.nativeCopyFrame(map)),
                  "a read-only mapped file is refused (it would kill the VM)");
            ShortBuffer sound = map.asShortBuffer();
            check(throwsIllegal(IllegalArgumentException.class, () -> GameRenderer.nativeRenderAudio(sound, 100)),
                  "a read-only buffer for sound is refused too");
        }
        check(Arrays.equals(Files.readAllBytes(mapped.toPath()), pattern), "the mapped file is unchanged");
        ShortBuffer small = ByteBuffer.allocateDirect(100).order(ByteOrder.nativeOrder()).asShortBuffer();
        check(throwsIllegal(IllegalArgumentException.class, () -> GameRenderer.nativeRenderAudio(small, 100)),
              "a sound buffer too small is refused");
    }

    public static void main(String[] args) throws Exception {
        String library = args[0];
        System.load(library);
        System.load(args[1]);
        assets = args[2];
        File data = new File(args[3]);
        File other = new File(data.getParentFile(), data.getName() + "-other-app");
        for (File dir : new File[] {data, other}) {
            if (dir.exists()) for (File f : dir.listFiles()) f.delete();
            dir.mkdirs();
        }
        // Another folder's save: 5000 coins, tag 10 open.
        byte[] otherSave = "HeartPuzzle settings 1\ni key_score 5000\ni key_last_level 10\n".getBytes("UTF-8");
        Files.write(new File(other, "UserDefault.xml").toPath(), otherSave);

        Messages messages = new Messages();
        check(throwsIllegal(IllegalArgumentException.class, () -> GameRenderer.nativeSetMessageHandler(new Object())),
              "a message handler without showMessage(String, String) is refused");
        GameRenderer.nativeSetMessageHandler(messages);
        GameRenderer.nativeInit(assets, data.getAbsolutePath());
        GameRenderer.nativeSurfaceCreated(W, H);
        check(framesUntil(() -> requestsOf("checkAdWallScore") > 0), "the main menu comes");

        long bannersBeforePlay = sound();  // ends with a tap on play

        // A request handler that draws a frame, as a host showing a modal
        // dialog on its drawing thread would: refused, and the game goes on.
        check(framesUntil(() -> requestsOf("closeAdBanner") > bannersBeforePlay), "play opens the level selector");
        seconds(1);
        List<String> refusals = new ArrayList<>();
        JniUtils.handler = () -> {
            try {
                GameRenderer.nativeDrawFrame(1f / 60);
                refusals.add("drawn");
            } catch (IllegalStateException e) {
                refusals.add("refused");
            }
            GameRenderer.nativePause();  // deferred until the frame that sent the request ends
        };
        long menus = requestsOf("checkAdWallScore");
        GameRenderer.nativeKey(GameRenderer.KEYCODE_BACK);
        frames(1);
        JniUtils.handler = null;
        check(requestsOf("checkAdWallScore") == menus + 1, "back on the selector builds the main menu");
        check(!refusals.isEmpty() && !refusals.contains("drawn"),
              "a frame drawn inside the request handler is refused: " + refusals);
        int from = pulled;
        frames(10);
        check(rms(left, from, pulled) == 0, "a pause asked inside the handler took effect after the frame");
        GameRenderer.nativeResume();
        seconds(2);
        long banners = requestsOf("closeAdBanner");
        tap(670, 160);  // play, on the menu the handler saw built
        check(framesUntil(() -> requestsOf("closeAdBanner") > banners), "the menu works on: play opens the selector");
        seconds(2);

        // A drag to 3e9 pixels: kept at the bridge to the surface plus its size,
        // so the selector stays on its first page, the covers.
        touch(GameRenderer.TOUCH_DOWN, 120, H - 470);
        frames(1);
        touch(GameRenderer.TOUCH_MOVE, 3e9f, H - 470);
        frames(1);
        touch(GameRenderer.TOUCH_UP, 3e9f, H - 470);
        seconds(1.5);
        long selectorBanners = requestsOf("closeAdBanner");
        tap(770, 370);  // the first cover
        check(framesUntil(() -> requestsOf("closeAdBanner") > selectorBanners),
              "after a drag far off the screen the first cover still opens its level");
        seconds(1);
        // A level's effect over its music: the first tap on the hourglass cracks it.
        effectOnMusic(decodedLeft("level_14_BG.mp3"), decodedLeft("sand_click.mp3"), () -> tap(678, 279),
                      "the hourglass's crack");

        // Too few coins for a tip: the message reaches the app's object, on
        // the thread that draws.
        String coins = stored(data, "key_score");
        JniUtils.addShareScore(-Integer.parseInt(coins == null ? "250" : coins));
        tap(230, 590);
        seconds(0.5);
        check(messages.shown.size() == 1 && !messages.shown.get(0)[0].isEmpty()
                  && !messages.shown.get(0)[1].isEmpty(),
              "the too-few-coins message reaches the app's showMessage");
        if (!messages.shown.isEmpty())
            check(messages.shown.get(0)[2].equals(Thread.currentThread().getName()),
                  "on the engine thread: " + messages.shown.get(0)[2]);

        // Without a handler the game draws its own notice, as in the window.
        GameRenderer.nativeSetMessageHandler(null);
        tap(230, 590);
        seconds(0.5);
        check(messages.shown.size() == 1 && GameRenderer.nativeInspect("tree").contains("\"class\":\"NoticeDialog\""),
              "without a handler the message shows on the game's own notice");

        // Another app's folder after the launch: refused, neither save mixed.
        check(throwsIllegal(IllegalStateException.class, () -> GameRenderer.nativeInit(assets, other.getAbsolutePath())),
              "a second nativeInit after the launch is refused");
        JniUtils.addShareScore(1);
        check("1".equals(stored(data, "key_score")), "the reward lands in the first folder: " + stored(data, "key_score"));
        check(Arrays.equals(Files.readAllBytes(new File(other, "UserDefault.xml").toPath()), otherSave),
              "the other folder's save is untouched");

        readOnlyBuffers(data);

        finish();
    }
}
