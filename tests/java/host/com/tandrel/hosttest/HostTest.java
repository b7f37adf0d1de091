package com.tandrel.hosttest;

import com.tandrel.heartpuzzle.GameRenderer;
import com.tandrel.utils.JavaExitUtils;
import com.tandrel.utils.JniUtils;
import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.List;

// Runs the game library inside this VM as the app would: load, surface, frames,
// touches, keys, lifecycle, callbacks; and checks what reached the host.
// Arguments: library path, asset directory, data directory.
public final class HostTest {
    private static int failures = 0;

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) failures++;
    }

    private static void frames(int n) {
        for (int i = 0; i < n; i++) GameRenderer.nativeDrawFrame(1f / 60);
    }

    // The shared pictures decode off the engine thread, so the menu arrives a
    // few real milliseconds after launch, however many frames that takes.
    private static void framesUntilTheMenu() throws InterruptedException {
        String asked = "{\"group\":\"ad\", \"func\":\"checkAdWallScore\", \"attr\":{}}";
        for (int i = 0; i < 2000 && !JniUtils.requests.contains(asked); i++) {
            GameRenderer.nativeDrawFrame(1f / 60);
            Thread.sleep(2);
        }
    }

    private static void tap(float x, float y) {
        GameRenderer.nativeTouches(GameRenderer.TOUCH_DOWN, new int[] {0}, new float[] {x}, new float[] {y});
        frames(1);
        GameRenderer.nativeTouches(GameRenderer.TOUCH_UP, new int[] {0}, new float[] {x}, new float[] {y});
        frames(1);
    }

    private static String stored(File data, String key) throws Exception {
        File f = new File(data, "UserDefault.xml");
        if (!f.exists()) return null;
        for (String line : Files.readAllLines(f.toPath(), StandardCharsets.UTF_8)) {
            String[] parts = line.split(" ");
            if (parts.length == 3 && parts[1].equals(key)) return parts[2];
        }
        return null;
    }

    private static boolean isExitQuestion(String[] d) {
        return d[0].equals("提示") && d[1].equals("你确定要退出游戏？") && d[2].equals("true");
    }

    public static void main(String[] args) throws Exception {
        String library = args[0];
        File data = new File(args[2]);
        if (data.exists()) {
            for (File f : data.listFiles()) f.delete();
        }
        data.mkdirs();

        System.load(library);
        GameRenderer.nativeInit(args[1], data.getAbsolutePath());
        GameRenderer.nativeSurfaceCreated(1340, 640);
        framesUntilTheMenu();
        frames(120);
        check(JniUtils.requests.contains("{\"group\":\"ad\", \"func\":\"checkAdWallScore\", \"attr\":{}}"),
              "the main menu asked for the ad wall score: " + JniUtils.requests);

        tap(20, 20);  // an empty corner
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

        // Surface lost and made again; background and back.
        GameRenderer.nativeSurfaceCreated(1340, 640);
        frames(3);
        GameRenderer.nativePause();
        frames(3);
        GameRenderer.nativeResume();
        frames(3);
        check(JniUtils.requests.stream().filter(r -> r.contains("checkAdWallScore")).count() == 1,
              "a new surface does not launch the game again");

        // Every host callback.
        String before = stored(data, "key_score");
        int coins = before == null ? 250 : Integer.parseInt(before);
        JniUtils.setADFrequency(3);
        JniUtils.setIsHiddenAD(0);
        JniUtils.setIsKTPLAY(1);
        JniUtils.setShareAddCoinPic(20);
        JniUtils.setIsHidden(7);
        JniUtils.addShareScore(15);
        // The callbacks are handed to the engine thread: they land with the next frame.
        frames(1);
        check("1".equals(stored(data, "key_is_hidder")), "setIsHidden(7) stored true");
        check(String.valueOf(coins + 15).equals(stored(data, "key_score")),
              "addShareScore(15) stored " + (coins + 15) + " coins, found " + stored(data, "key_score"));
        JniUtils.addShareScore(-5);
        frames(1);
        check(String.valueOf(coins + 10).equals(stored(data, "key_score")), "a negative reward lowers the coins");
        frames(10);

        List<String> requests = JniUtils.requests;
        for (String r : requests) check(r.startsWith("{\"group\":\"") && r.endsWith("}}"), "request shape: " + r);
        if (failures > 0) {
            System.out.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("all checks passed");
    }
}
