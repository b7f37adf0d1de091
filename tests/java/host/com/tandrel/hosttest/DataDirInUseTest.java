package com.tandrel.hosttest;

import static com.tandrel.hosttest.Checks.check;
import static com.tandrel.hosttest.Checks.frames;
import static com.tandrel.hosttest.Checks.finish;

import com.tandrel.heartpuzzle.GameRenderer;
import com.tandrel.utils.JniUtils;
import java.io.File;
import java.nio.file.Files;
import java.util.Arrays;

// The library given a data directory another running game holds (the test is
// started under `flock DIR/heartpuzzle.lock`, as that game would hold it): it
// plays and saves nothing there, so the other game's progress stays its own.
// Arguments: library path, asset directory, the held data directory.
public final class DataDirInUseTest {
    public static void main(String[] args) throws Exception {
        File held = new File(args[2]);
        File save = new File(held, "UserDefault.xml");
        byte[] progress = "HeartPuzzle settings 1\ni key_score 530\nend 1 00000000\n".getBytes("UTF-8");
        Files.write(save.toPath(), progress);
        String[] before = held.list();
        Arrays.sort(before);

        System.load(args[0]);
        GameRenderer.nativeInit(args[1], held.getAbsolutePath());
        GameRenderer.nativeSurfaceCreated(1340, 640);
        frames(30);
        JniUtils.addShareScore(15);
        frames(3);
        GameRenderer.nativePause();  // flushes what there is to save
        GameRenderer.nativeResume();
        frames(3);

        String[] after = held.list();
        Arrays.sort(after);
        check(Arrays.equals(Files.readAllBytes(save.toPath()), progress), "the other game's save is untouched");
        check(Arrays.equals(after, before), "nothing else was written there: " + Arrays.toString(after));
        finish();
    }
}
