package android.app;

import android.content.Context;
import android.os.Bundle;
import android.view.Window;

/** Stand-in for the compile check: only what the game's Java side uses. */
public class Activity extends Context {
    protected void onCreate(Bundle savedInstanceState) {}
    protected void onDestroy() {}
    public void onWindowFocusChanged(boolean hasFocus) {}
    public Window getWindow() { return new Window(); }
    public final void runOnUiThread(Runnable action) { action.run(); }
    public void finish() {}
}
