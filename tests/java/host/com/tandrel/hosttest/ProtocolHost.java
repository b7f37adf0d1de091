package com.tandrel.hosttest;

import com.tandrel.heartpuzzle.GameRenderer;
import com.tandrel.utils.JniUtils;
import java.awt.image.BufferedImage;
import java.io.BufferedReader;
import java.io.File;
import java.io.InputStreamReader;
import java.io.PrintStream;
import java.math.BigDecimal;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.IntBuffer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;

// The headless driver's line protocol (docs/headless.md) played through the
// Java bridge alone: one command a line on stdin, one JSON answer a line on
// stdout. Input goes in through nativeTouches, nativeKey and
// nativeAccelerometer, time through nativeDrawFrame with a fixed 1/60 s, host
// callbacks through JniUtils, pictures out through nativeCopyFrame, and the
// read-only commands through nativeInspect; the game's clock is fixed
// (nativeUseFixedClock) so that a script plays the same on every run.
//
// usage: ProtocolHost --library LIB --assets DIR [--data DIR] [--lang zh|en] [--no-render]
// Positions are design points (origin bottom left) of a 1340 x 640 surface;
// --no-render draws a quarter-size surface, which the game cannot tell apart
// (640 points still fill its height), since a Java host cannot skip drawing.
public final class ProtocolHost {
    static final float FRAME = 1f / 60;
    static final double MAX_COORDINATE = 1e6, MAX_ACCELERATION = 100, MAX_WAIT = 86_400;
    static final int MAX_STEPS = 1_000_000, MAX_DRAG_MOVES = 10_000, MAX_FINGERS = 10;

    private final int width, height;
    private final boolean render;
    private double time = 0;
    private long frames = 0;

    ProtocolHost(int width, int height, boolean render) {
        this.width = width;
        this.height = height;
        this.render = render;
    }

    // ---- JSON ---------------------------------------------------------------------

    static String quote(String s) {
        StringBuilder b = new StringBuilder("\"");
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            switch (c) {
                case '"': b.append("\\\""); break;
                case '\\': b.append("\\\\"); break;
                case '\n': b.append("\\n"); break;
                case '\r': b.append("\\r"); break;
                case '\t': b.append("\\t"); break;
                default:
                    if (c < 0x20) b.append(String.format("\\u%04x", (int) c));
                    else b.append(c);
            }
        }
        return b.append('"').toString();
    }

    // The shortest decimal that reads back as v, fixed or scientific whichever
    // is shorter, as the headless program writes numbers (C++ to_chars).
    static String number(double v) {
        if (!Double.isFinite(v)) return "null";
        if (v == 0) return (1 / v < 0) ? "-0" : "0";
        String sci = null;
        for (int p = 0; p <= 17; p++) {
            sci = String.format(java.util.Locale.ROOT, "%." + p + "e", v);
            if (Double.parseDouble(sci) == v) break;
        }
        String sign = "";
        if (sci.startsWith("-")) {
            sign = "-";
            sci = sci.substring(1);
        }
        int e = sci.indexOf('e');
        int exponent = Integer.parseInt(sci.substring(e + 1));
        String digits = sci.substring(0, e).replace(".", "");
        String fixed;
        if (exponent >= 0) {
            int whole = exponent + 1;
            if (digits.length() < whole) fixed = new BigDecimal(Math.abs(v)).toPlainString();
            else fixed = digits.length() == whole ? digits : digits.substring(0, whole) + "." + digits.substring(whole);
        } else {
            fixed = "0." + "0".repeat(-exponent - 1) + digits;
        }
        String scientific = digits.substring(0, 1) + (digits.length() > 1 ? "." + digits.substring(1) : "") + "e"
            + (exponent < 0 ? "-" : "+") + String.format("%02d", Math.abs(exponent));
        return sign + (fixed.length() <= scientific.length() ? fixed : scientific);
    }

    static String error(String text) { return "{\"ok\":false,\"error\":" + quote(text) + "}"; }

    private String clock() {
        return "{\"ok\":true,\"time\":" + number(time) + ",\"frame\":" + frames + "}";
    }

    // ---- the game through the natives ---------------------------------------------

    private void step(long n) {
        for (long i = 0; i < n; i++) {
            GameRenderer.nativeDrawFrame(FRAME);
            time += FRAME;
            frames++;
        }
    }

    private float px(double x) { return (float) (x * height / 640.0); }
    private float py(double y) { return (float) (height - y * height / 640.0); }

    private void touch(int phase, int[] ids, double[] xs, double[] ys) {
        float[] x = new float[ids.length], y = new float[ids.length];
        for (int i = 0; i < ids.length; i++) {
            x[i] = px(xs[i]);
            y[i] = py(ys[i]);
        }
        GameRenderer.nativeTouches(phase, ids, x, y);
    }

    private void touch1(int phase, float x, float y) {
        touch(phase, new int[] {0}, new double[] {x}, new double[] {y});
    }

    private String shot(String path) {
        if (!render) return error("shot: rendering is off");
        ByteBuffer frame = ByteBuffer.allocateDirect(width * height * 4).order(ByteOrder.nativeOrder());
        GameRenderer.nativeCopyFrame(frame);
        IntBuffer argb = frame.asIntBuffer();
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_ARGB);
        int[] row = new int[width];
        for (int y = 0; y < height; y++) {
            argb.get(row);
            image.setRGB(0, y, width, 1, row, 0, width);
        }
        try {
            File to = new File(path);
            File tmp = new File(to.getAbsoluteFile().getParentFile(), to.getName() + ".tmp");
            if (!javax.imageio.ImageIO.write(image, "png", tmp)) return error("shot: no PNG writer");
            Files.move(tmp.toPath(), to.toPath(), java.nio.file.StandardCopyOption.REPLACE_EXISTING,
                       java.nio.file.StandardCopyOption.ATOMIC_MOVE);
        } catch (Exception e) {
            return error("shot: cannot write " + path + ": " + e.getMessage());
        }
        return "{\"ok\":true,\"path\":" + quote(path) + "}";
    }

    private static boolean hostCall(String name, int value) {
        switch (name) {
            case "setADFrequency": JniUtils.setADFrequency(value); return true;
            case "setIsHidden": JniUtils.setIsHidden(value); return true;
            case "setIsHiddenAD": JniUtils.setIsHiddenAD(value); return true;
            case "setIsKTPLAY": JniUtils.setIsKTPLAY(value); return true;
            case "setShareAddCoinPic": JniUtils.setShareAddCoinPic(value); return true;
            case "addShareScore": JniUtils.addShareScore(value); return true;
            default: return false;
        }
    }

    // ---- commands -----------------------------------------------------------------

    static final class Bad extends Exception {
        Bad(String message) { super(message); }
    }

    static double number(String verb, String t, double limit, String what) throws Bad {
        double v;
        try {
            if (t.isEmpty() || t.length() > 64 || !t.matches("[0-9.eE+-]+")) throw new NumberFormatException();
            v = Double.parseDouble(t);
        } catch (NumberFormatException e) {
            v = Double.NaN;
        }
        if (!Double.isFinite(v) || Math.abs(v) > limit)
            throw new Bad(verb + ": " + what + " is not a finite number within ±" + number(limit) + ": " + t);
        return v;
    }

    static long integer(String verb, String t, long lo, long hi, String what) throws Bad {
        try {
            long v = Long.parseLong(t.startsWith("+") ? t.substring(1) : t);
            if (v >= lo && v <= hi) return v;
        } catch (NumberFormatException e) {
            // below
        }
        throw new Bad(verb + ": " + what + " must be an integer from " + lo + " to " + hi + ": " + t);
    }

    static void arity(String[] t, int lo, int hi) throws Bad {
        int n = t.length - 1;
        if (n >= lo && n <= hi) return;
        String want = lo == hi ? Integer.toString(lo) : lo + " to " + hi;
        throw new Bad(t[0] + ": expected " + want + " argument" + (hi == 1 ? "" : "s") + ", got " + n);
    }

    // The answer to one line; null after quit.
    String run(String line) throws Bad {
        if (line.endsWith("\r")) line = line.substring(0, line.length() - 1);
        String[] t = line.trim().split("[ \t]+");
        if (t.length == 0 || t[0].isEmpty()) throw new Bad("empty command");
        String verb = t[0];
        switch (verb) {
            case "step": {
                arity(t, 0, 1);
                step(t.length == 2 ? integer(verb, t[1], 1, MAX_STEPS, "N") : 1);
                return clock();
            }
            case "wait": {
                arity(t, 1, 1);
                double s = number(verb, t[1], MAX_WAIT, "seconds");
                if (s < 0) throw new Bad("wait: seconds must not be negative");
                if (s > 0) step((long) Math.ceil(s * 60.0 - 1e-6));
                return clock();
            }
            case "touch": {
                if (t.length < 2) throw new Bad("touch: expected PHASE ID X Y [ID X Y ...]");
                int phase = List.of("down", "move", "up", "cancel").indexOf(t[1]);
                if (phase < 0) throw new Bad("touch: phase must be down, move, up or cancel: " + t[1]);
                int rest = t.length - 2;
                if (rest == 0 || rest % 3 != 0) throw new Bad("touch: fingers come as ID X Y triples");
                if (rest / 3 > MAX_FINGERS) throw new Bad("touch: at most " + MAX_FINGERS + " fingers");
                int n = rest / 3;
                int[] ids = new int[n];
                double[] xs = new double[n], ys = new double[n];
                for (int i = 0; i < n; i++) {
                    ids[i] = (int) integer(verb, t[2 + 3 * i], 0, Integer.MAX_VALUE, "ID");
                    xs[i] = number(verb, t[3 + 3 * i], MAX_COORDINATE, "coordinate");
                    ys[i] = number(verb, t[4 + 3 * i], MAX_COORDINATE, "coordinate");
                    for (int j = 0; j < i; j++)
                        if (ids[j] == ids[i]) throw new Bad("touch: finger " + ids[i] + " given twice");
                }
                touch(phase, ids, xs, ys);
                return clock();
            }
            case "tap": {
                arity(t, 2, 2);
                float x = (float) number(verb, t[1], MAX_COORDINATE, "coordinate");
                float y = (float) number(verb, t[2], MAX_COORDINATE, "coordinate");
                touch1(GameRenderer.TOUCH_DOWN, x, y);
                step(1);
                touch1(GameRenderer.TOUCH_UP, x, y);
                step(1);
                return clock();
            }
            case "drag": {
                arity(t, 4, 5);
                float x1 = (float) number(verb, t[1], MAX_COORDINATE, "coordinate");
                float y1 = (float) number(verb, t[2], MAX_COORDINATE, "coordinate");
                float x2 = (float) number(verb, t[3], MAX_COORDINATE, "coordinate");
                float y2 = (float) number(verb, t[4], MAX_COORDINATE, "coordinate");
                int moves = t.length == 6 ? (int) integer(verb, t[5], 1, MAX_DRAG_MOVES, "N") : 10;
                // As the driver: from + (to - from) * i / moves, in float.
                touch1(GameRenderer.TOUCH_DOWN, x1, y1);
                for (int i = 1; i <= moves; i++) {
                    float f = (float) i / (float) moves;
                    touch1(GameRenderer.TOUCH_MOVE, x1 + (x2 - x1) * f, y1 + (y2 - y1) * f);
                    step(1);
                }
                touch1(GameRenderer.TOUCH_UP, x2, y2);
                step(1);
                return clock();
            }
            case "accel": {
                arity(t, 3, 3);
                GameRenderer.nativeAccelerometer((float) number(verb, t[1], MAX_ACCELERATION, "x"),
                                                 (float) number(verb, t[2], MAX_ACCELERATION, "y"),
                                                 (float) number(verb, t[3], MAX_ACCELERATION, "z"));
                return clock();
            }
            case "key": {
                arity(t, 1, 1);
                if (t[1].equals("back")) GameRenderer.nativeKey(GameRenderer.KEYCODE_BACK);
                else if (t[1].equals("menu")) GameRenderer.nativeKey(GameRenderer.KEYCODE_MENU);
                else throw new Bad("key: expected back or menu");
                return clock();
            }
            case "lifecycle": {
                arity(t, 1, 1);
                if (t[1].equals("background")) GameRenderer.nativePause();
                else if (t[1].equals("foreground")) GameRenderer.nativeResume();
                else throw new Bad("lifecycle: expected background or foreground");
                return clock();
            }
            case "host": {
                arity(t, 2, 2);
                int value = (int) integer(verb, t[2], Integer.MIN_VALUE, Integer.MAX_VALUE, "VALUE");
                if (!hostCall(t[1], value)) return error("host: unknown callback: " + t[1]);
                return clock();
            }
            case "goto": {
                arity(t, 1, 1);
                GameRenderer.nativeOpenLevel((int) integer(verb, t[1], Integer.MIN_VALUE, Integer.MAX_VALUE, "TAG"));
                step(1);
                return clock();
            }
            case "tree":
            case "events":
            case "state":
                arity(t, 0, 0);
                return GameRenderer.nativeInspect(verb);
            case "find":
                arity(t, 1, 1);
                return GameRenderer.nativeInspect("find " + t[1]);
            case "shot":
                arity(t, 1, 1);
                return shot(t[1]);
            case "quit":
                arity(t, 0, 0);
                return null;
            default:
                throw new Bad("unknown command: " + (verb.length() > 64 ? verb.substring(0, 64) : verb));
        }
    }

    public static void main(String[] args) throws Exception {
        String library = null, assets = null, data = null, lang = "zh";
        boolean render = true;
        for (int i = 0; i < args.length; i++) {
            String a = args[i];
            boolean hasValue = i + 1 < args.length;
            if (a.equals("--library") && hasValue) library = args[++i];
            else if (a.equals("--assets") && hasValue) assets = args[++i];
            else if (a.equals("--data") && hasValue) data = args[++i];
            else if (a.equals("--lang") && hasValue) lang = args[++i];
            else if (a.equals("--no-render")) render = false;
            else {
                System.err.println("heartpuzzle-java-headless: unknown or incomplete option " + a);
                System.exit(2);
            }
        }
        if (library == null || assets == null) {
            System.err.println("usage: ProtocolHost --library LIB --assets DIR [--data DIR] [--lang zh|en] [--no-render]");
            System.exit(2);
        }
        Path temporary = null;
        if (data == null) {
            temporary = Files.createTempDirectory("heartpuzzle-java-");
            data = temporary.toString();
        }
        // Answers only on stdout: the library's log goes to stderr anyway, and
        // nothing else of ours may print there.
        PrintStream out = new PrintStream(new java.io.FileOutputStream(java.io.FileDescriptor.out), true, "UTF-8");
        System.setOut(new PrintStream(System.err, true, "UTF-8"));

        System.load(library);
        GameRenderer.nativeUseFixedClock(1.7e9);
        GameRenderer.nativeSetLanguage(lang);
        // The game's message boxes are in the events; nothing shows them.
        GameRenderer.nativeSetMessageHandler(new Object() {
            @SuppressWarnings("unused")
            public void showMessage(String title, String message) {}
        });
        GameRenderer.nativeInit(assets, data);
        ProtocolHost host = render ? new ProtocolHost(1340, 640, true) : new ProtocolHost(335, 160, false);
        GameRenderer.nativeSurfaceCreated(host.width, host.height);

        BufferedReader in = new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8));
        for (String line; (line = in.readLine()) != null;) {
            String answer;
            try {
                answer = host.run(line);
            } catch (Bad e) {
                answer = error(e.getMessage());
            } catch (RuntimeException e) {
                answer = error(line.trim().split("[ \t]+")[0] + ": " + e);
            }
            if (answer == null) {
                out.println("{\"ok\":true}");
                break;
            }
            out.println(answer);
            synchronized (JniUtils.class) {
                JniUtils.requests.clear();  // the events keep them; a long session keeps nothing
                JniUtils.threads.clear();
            }
        }
        out.flush();
        GameRenderer.nativePause();  // the settings on disk
        if (temporary != null) {
            try (var walk = Files.walk(temporary)) {
                List<Path> paths = new ArrayList<>();
                walk.forEach(paths::add);
                paths.sort(Comparator.reverseOrder());
                for (Path p : paths) p.toFile().delete();
            }
        }
        System.exit(0);
    }
}
