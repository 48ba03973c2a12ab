package org.libsdl.app;

import android.app.Activity;
import android.os.Bundle;

/** Stand-in for the compile check: the members of SDL's activity the game's activity overrides. */
public class SDLActivity extends Activity {
    protected String[] getLibraries() { return new String[] {"SDL2", "main"}; }
    @Override protected void onCreate(Bundle savedInstanceState) {}
    @Override protected void onDestroy() {}
    @Override public void onWindowFocusChanged(boolean hasFocus) {}
}
