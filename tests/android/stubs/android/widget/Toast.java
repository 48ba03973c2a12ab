package android.widget;

import android.content.Context;

/** Stand-in for the compile check: only what the game's Java side uses. */
public class Toast {
    public static final int LENGTH_SHORT = 0;

    public static Toast makeText(Context context, CharSequence text, int duration) { return new Toast(); }
    public void show() {}
}
