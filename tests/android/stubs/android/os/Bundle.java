package android.os;

/** Stand-in for the compile check: only what the game's Java side uses. */
public class Bundle {}
