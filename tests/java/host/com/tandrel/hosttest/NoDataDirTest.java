package com.tandrel.hosttest;

import static com.tandrel.hosttest.Checks.check;
import static com.tandrel.hosttest.Checks.frames;
import static com.tandrel.hosttest.Checks.finish;

import com.tandrel.heartpuzzle.GameRenderer;
import com.tandrel.utils.JniUtils;
import java.io.File;
import java.nio.file.Files;
import java.util.Arrays;

// The library given no data directory, then one it cannot have, then (too
// late) another after the launch: it plays and saves nothing, and never reads or rewrites the
// save in the default folder (HP_WRITABLE_PATH, set by the test to a folder
// holding someone's progress).
// Arguments: library path, asset directory.
public final class NoDataDirTest {
    public static void main(String[] args) throws Exception {
        File other = new File(System.getenv("HP_WRITABLE_PATH"));
        other.mkdirs();
        for (File f : other.listFiles()) f.delete();
        File save = new File(other, "UserDefault.xml");
        byte[] progress = "HeartPuzzle settings 1\ni key_score 530\nend 1 00000000\n".getBytes("UTF-8");
        Files.write(save.toPath(), progress);

        File here = new File(System.getProperty("user.dir"));
        String[] hereBefore = here.list();

        System.load(args[0]);
        GameRenderer.nativeInit(args[1], null);
        GameRenderer.nativeInit(args[1], "/proc/self/no/such/folder");  // chosen again before the launch
        GameRenderer.nativeSurfaceCreated(1340, 640);
        frames(30);
        JniUtils.addShareScore(15);
        frames(3);
        GameRenderer.nativePause();
        GameRenderer.nativeResume();
        frames(3);
        // After the launch the folders are fixed: another one is refused, untouched.
        File late = new File(here, "late-folder");
        boolean refused = false;
        try {
            GameRenderer.nativeInit(args[1], late.getAbsolutePath());
        } catch (IllegalStateException expected) {
            refused = expected.getMessage().contains("nativeInit after the game launched");
        }
        check(refused, "nativeInit after the launch is refused with an IllegalStateException");
        JniUtils.addShareScore(15);
        frames(3);
        check(!late.exists(), "the folder named after the launch was not made");

        check(Arrays.equals(Files.readAllBytes(save.toPath()), progress), "the save in the default folder is untouched");
        check(other.listFiles().length == 1, "nothing else was written there: " + Arrays.toString(other.list()));
        check(Arrays.equals(here.list(), hereBefore), "nothing was written in the current folder either: "
                                                          + Arrays.toString(here.list()));
        finish();
    }
}
