#pragma once
// The channel to a real Java host through JNI (Android, and a JVM started in
// the tests). Nothing of JNI shows here: the Java VM comes in as an opaque
// pointer (a JavaVM*), and the channel speaks HostChannel like any other.
//
// Calls: each host method by name on the current activity, with the JNI
// signature its Signature makes (texts as java.lang.String, integers as int,
// a text result as String, else void). Texts cross in modified UTF-8 (utf8.h).
// The host's activity is never held: each call reads the class's current
// activity afresh, so after a recreated activity the next call reaches the new one.
// Reports: the activity class declares
//     public static native void sendGameMessage(String object, String method, String text);
// which the channel registers (and registerReportEntry earlier, when the
// game's library is loaded); the host may call it from any thread, before the
// channel opens too, and each call waits in the inbox for the main thread
// (inbox.h). A thread the channel attaches to the VM is detached when it ends.
#include <memory>
#include <string>

#include "engine/host/host_channel.h"

namespace eng::host {

struct JniHostConfig {
  // The host's player class, as Java names it ("com.example.game.GameActivity").
  std::string activityClass;
  // Where that class yields its current activity: a public static field, or
  // (when `currentActivityMethod` is set instead) a public static method
  // without arguments.
  std::string currentActivityField;
  std::string currentActivityMethod;
};

// The name and JNI signature of the native method the activity class declares.
inline constexpr const char* kReportMethodName = "sendGameMessage";
inline constexpr const char* kReportMethodSignature = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

// The Java name of the threads the channel attaches to the VM.
inline constexpr const char* kAttachedThreadName = "game host channel";

// The JNI descriptor of a signature: "(Ljava/lang/String;I)V".
std::string jniDescriptor(const Signature& sig);

// The Java VM of a JNIEnv* (what SDL hands over on Android); null without one.
void* javaVmOf(void* jniEnv);

// Whether this build carries the JNI channel (it needs jni.h at build time).
bool jniChannelBuilt();

// Registers the report entry on the activity class before any channel opens
// (Android: when the game's library is loaded), so reports the host sends
// early wait in the inbox instead of failing. False, with an error line, when
// the class or the entry cannot be had.
bool registerReportEntry(void* javaVm, const std::string& activityClass);

// The channel on `javaVm` (a JavaVM*), called from the game's main thread,
// which it attaches to the VM when it is not already. Null, with an error line,
// when the class cannot be found or this build has no JNI channel.
std::unique_ptr<HostChannel> makeJniChannel(void* javaVm, const JniHostConfig& config);

}  // namespace eng::host
