package android.view;

/** Stand-in for the compile check: only what the game's Java side uses. */
public class Window {
    public View getDecorView() { return new View(); }
}
