#include "engine/host/jni_channel.h"

#include "engine/core/log.h"

namespace eng::host {

std::string jniDescriptor(const Signature& sig) {
  std::string d = "(";
  for (ArgType a : sig.args) d += a == ArgType::Text ? "Ljava/lang/String;" : "I";
  d += ")";
  d += sig.result == ResultType::Text ? "Ljava/lang/String;" : "V";
  return d;
}

}  // namespace eng::host

#ifndef MA_HAVE_JNI

namespace eng::host {
bool jniChannelBuilt() { return false; }
void* javaVmOf(void*) { return nullptr; }
bool registerReportEntry(void*, const std::string&) { return false; }
std::unique_ptr<HostChannel> makeJniChannel(void*, const JniHostConfig&) {
  log::error("this build has no JNI host channel");
  return nullptr;
}
}  // namespace eng::host

#else

#include <jni.h>
#include <pthread.h>

#include <exception>
#include <mutex>
#include <thread>

#include "engine/host/inbox.h"
#include "engine/host/utf8.h"

namespace eng::host {

namespace {

// A thread the channel attached to the VM is detached when it ends (ART
// aborts the process when an attached thread exits without): the thread-exit
// hook of a thread key whose value is the VM.
pthread_key_t gDetachKey;
std::once_flag gDetachKeyMade;

void detachAtExit(void* vm) { static_cast<JavaVM*>(vm)->DetachCurrentThread(); }

JNIEnv* envOf(JavaVM* vm, bool* attached = nullptr) {
  JNIEnv* env = nullptr;
  jint r = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (r == JNI_OK) return env;
  if (r != JNI_EDETACHED) return nullptr;
  JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>(kAttachedThreadName), nullptr};
#ifdef __ANDROID__
  if (vm->AttachCurrentThread(&env, &args) != JNI_OK) return nullptr;
#else
  if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args) != JNI_OK) return nullptr;
#endif
  std::call_once(gDetachKeyMade, [] { pthread_key_create(&gDetachKey, detachAtExit); });
  pthread_setspecific(gDetachKey, vm);
  if (attached) *attached = true;
  return env;
}

// The pending Java exception as text, cleared; empty when there is none.
std::string takeException(JNIEnv* env);

// A Java string as standard UTF-8; null is the empty text.
std::string fromJava(JNIEnv* env, jstring s) {
  if (!s) return {};
  const jsize length = env->GetStringUTFLength(s);
  const char* chars = env->GetStringUTFChars(s, nullptr);
  if (!chars) {
    takeException(env);  // out of memory: the text is lost, not the game
    return {};
  }
  std::string modified(chars, static_cast<size_t>(length));
  env->ReleaseStringUTFChars(s, chars);
  return fromModifiedUtf8(modified);
}

// Null, with the exception left pending, when the VM is out of memory.
jstring toJava(JNIEnv* env, const std::string& s) { return env->NewStringUTF(toModifiedUtf8(s).c_str()); }

std::string takeException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return {};
  jthrowable t = env->ExceptionOccurred();
  env->ExceptionClear();
  std::string text = "an exception";
  jclass c = env->GetObjectClass(t);
  jmethodID toString = env->GetMethodID(c, "toString", "()Ljava/lang/String;");
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return text;
  }
  auto s = static_cast<jstring>(env->CallObjectMethod(t, toString));
  if (env->ExceptionCheck())
    env->ExceptionClear();
  else
    text = fromJava(env, s);
  return text;
}

// Every call works inside its own frame of local references: the main thread
// never returns to Java, so nothing would free them otherwise.
struct LocalFrame {
  JNIEnv* env;
  bool ok;
  explicit LocalFrame(JNIEnv* e) : env(e), ok(e && e->PushLocalFrame(32) == 0) {
    if (e && !ok) takeException(e);
  }
  ~LocalFrame() {
    if (ok) env->PopLocalFrame(nullptr);
  }
};

// The host's native entry for reports: any Java thread, before the channel
// opens too; each waits in the inbox for the main thread. Nothing of C++ may
// unwind into the VM: whatever fails is a lost report and an error line.
void JNICALL sendGameMessage(JNIEnv* env, jclass, jstring object, jstring method, jstring text) {
  try {
    HostMessage m{fromJava(env, object), fromJava(env, method), fromJava(env, text)};
    inbox().post(std::move(m));
  } catch (const std::exception& e) {
    log::error(std::string("host report lost: ") + e.what());
  } catch (...) {
    log::error("host report lost");
  }
}

// Registers sendGameMessage on the class; the error's text when it cannot be.
std::string registerReports(JNIEnv* env, jclass cls) {
  JNINativeMethod natives[] = {{const_cast<char*>(kReportMethodName), const_cast<char*>(kReportMethodSignature),
                                reinterpret_cast<void*>(&sendGameMessage)}};
  if (env->RegisterNatives(cls, natives, 1) == 0) return {};
  std::string thrown = takeException(env);
  return thrown.empty() ? "RegisterNatives failed" : thrown;
}

std::string slashed(std::string javaName) {
  for (char& c : javaName)
    if (c == '.') c = '/';
  return javaName;
}

struct JniObject : HostObject {
  JavaVM* vm;
  jobject ref;  // a global reference
  JniObject(JavaVM* v, JNIEnv* env, jobject local) : vm(v), ref(env->NewGlobalRef(local)) {}
  ~JniObject() override {
    if (JNIEnv* env = envOf(vm)) env->DeleteGlobalRef(ref);
  }
};

// The host's activity as the game holds it: no reference to one activity
// object (which a recreated activity would leave behind, alive and getting
// the adverts), but the class, whose current activity each call reads afresh.
struct JniActivity : HostObject {
  std::shared_ptr<JniObject> cls;
  explicit JniActivity(std::shared_ptr<JniObject> c) : cls(std::move(c)) {}
};

class JniChannel : public HostChannel {
 public:
  JniChannel(JavaVM* vm, JniHostConfig config) : vm_(vm), config_(std::move(config)), thread_(std::this_thread::get_id()) {}

  ~JniChannel() override {
    class_.reset();
    if (attachedHere_ && std::this_thread::get_id() == thread_) {
      pthread_setspecific(gDetachKey, nullptr);
      vm_->DetachCurrentThread();
    }
  }

  bool open() {
    JNIEnv* env = envOf(vm_, &attachedHere_);
    if (!env) {
      log::error("host channel: cannot attach the main thread to the Java VM");
      return false;
    }
    LocalFrame frame(env);
    jclass cls = env->FindClass(slashed(config_.activityClass).c_str());
    if (!cls) {
      log::error("host channel: no class " + config_.activityClass + " (" + takeException(env) + ")");
      return false;
    }
    class_ = std::make_shared<JniObject>(vm_, env, cls);
    if (std::string why = registerReports(env, cls); !why.empty())
      log::error("host channel: " + config_.activityClass + " declares no static native " + kReportMethodName +
                 kReportMethodSignature + " (" + why + "): the host's reports cannot reach the game");
    return true;
  }

  bool isAndroidHost() const override { return true; }

  HostRef playerClass() override { return class_; }

  HostRef currentActivity(const HostRef& cls) override {
    auto* c = dynamic_cast<JniObject*>(cls.get());
    JNIEnv* env = c ? envOf(vm_) : nullptr;
    if (!env) return nullptr;
    LocalFrame frame(env);
    if (!activityNow(env, c->ref)) return nullptr;
    return std::make_shared<JniActivity>(std::static_pointer_cast<JniObject>(cls));
  }

  std::optional<std::string> call(const HostRef& activity, const std::string& method, const Signature& sig,
                                  const std::vector<Arg>& args) override {
    auto* a = dynamic_cast<JniActivity*>(activity.get());
    JNIEnv* env = a ? envOf(vm_) : nullptr;
    if (!env) return std::nullopt;
    LocalFrame frame(env);
    jobject target = activityNow(env, a->cls->ref);
    if (!target) {
      log::error("host method " + method + " not sent: the host has no current activity");
      return std::nullopt;
    }
    const std::string desc = jniDescriptor(sig);
    jclass cls = env->GetObjectClass(target);
    jmethodID id = env->GetMethodID(cls, method.c_str(), desc.c_str());
    if (!id) {
      log::error("host activity has no method " + method + desc + " (" + takeException(env) + ")");
      return std::nullopt;
    }
    std::vector<jvalue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
      if (auto* s = std::get_if<std::string>(&args[i])) {
        values[i].l = toJava(env, *s);
        if (std::string thrown = takeException(env); !thrown.empty()) {
          log::error("host method " + method + " not sent: " + thrown);
          return std::nullopt;
        }
      } else {
        values[i].i = std::get<int32_t>(args[i]);
      }
    }
    std::optional<std::string> result;
    if (sig.result == ResultType::Text) {
      auto r = static_cast<jstring>(env->CallObjectMethodA(target, id, values.data()));
      if (!env->ExceptionCheck() && r) result = fromJava(env, r);
    } else {
      env->CallVoidMethodA(target, id, values.data());
    }
    if (std::string thrown = takeException(env); !thrown.empty()) {
      log::error("host method " + method + " threw " + thrown);
      return std::nullopt;
    }
    return result;
  }

  void finishActivity(const HostRef& activity) override {
    auto* a = dynamic_cast<JniActivity*>(activity.get());
    JNIEnv* env = a ? envOf(vm_) : nullptr;
    if (!env) return;
    LocalFrame frame(env);
    jobject target = activityNow(env, a->cls->ref);
    if (!target) return;
    jclass cls = env->GetObjectClass(target);
    jmethodID finish = env->GetMethodID(cls, "finish", "()V");
    if (finish) env->CallVoidMethod(target, finish);
    if (std::string thrown = takeException(env); !thrown.empty()) log::error("host activity finish: " + thrown);
  }

 private:
  // The class's current activity now, a local reference of the caller's
  // frame; null (with an error line when the read fails) when there is none.
  jobject activityNow(JNIEnv* env, jobject cls) {
    if (!resolveActivityAccess(env, cls)) return nullptr;
    jobject found = activityMethod_ ? env->CallStaticObjectMethod(static_cast<jclass>(cls), activityMethod_)
                                    : env->GetStaticObjectField(static_cast<jclass>(cls), activityField_);
    if (std::string thrown = takeException(env); !thrown.empty()) {
      log::error("host channel: cannot read the current activity of " + config_.activityClass + " (" + thrown + ")");
      return nullptr;
    }
    return found;
  }

  // Finds, once, the static field or method that yields the current activity
  // (through reflection, so its declared type does not matter).
  bool resolveActivityAccess(JNIEnv* env, jobject cls) {
    if (activityField_ || activityMethod_) return true;
    const bool byMethod = !config_.currentActivityMethod.empty();
    const std::string& name = byMethod ? config_.currentActivityMethod : config_.currentActivityField;
    std::string thrown;
    jclass classClass = env->FindClass("java/lang/Class");
    jstring jname = classClass ? toJava(env, name) : nullptr;
    if (jname && byMethod) {
      jmethodID getMethod =
          env->GetMethodID(classClass, "getMethod", "(Ljava/lang/String;[Ljava/lang/Class;)Ljava/lang/reflect/Method;");
      jobjectArray none = getMethod ? env->NewObjectArray(0, classClass, nullptr) : nullptr;
      jobject m = none ? env->CallObjectMethod(cls, getMethod, jname, none) : nullptr;
      if (m && !env->ExceptionCheck()) activityMethod_ = env->FromReflectedMethod(m);
    } else if (jname) {
      jmethodID getField = env->GetMethodID(classClass, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
      jobject f = getField ? env->CallObjectMethod(cls, getField, jname) : nullptr;
      if (f && !env->ExceptionCheck()) activityField_ = env->FromReflectedField(f);
    }
    thrown = takeException(env);
    if (activityField_ || activityMethod_) return true;
    log::error("host channel: cannot read the current activity of " + config_.activityClass + " (" +
               (thrown.empty() ? "no " + name : thrown) + ")");
    return false;
  }

  JavaVM* vm_;
  JniHostConfig config_;
  std::thread::id thread_;
  bool attachedHere_ = false;
  HostRef class_;
  jfieldID activityField_ = nullptr;
  jmethodID activityMethod_ = nullptr;
};

}  // namespace

bool jniChannelBuilt() { return true; }

void* javaVmOf(void* jniEnv) {
  JavaVM* vm = nullptr;
  if (!jniEnv || static_cast<JNIEnv*>(jniEnv)->GetJavaVM(&vm) != JNI_OK) return nullptr;
  return vm;
}

bool registerReportEntry(void* javaVm, const std::string& activityClass) {
  auto* vm = static_cast<JavaVM*>(javaVm);
  JNIEnv* env = vm ? envOf(vm) : nullptr;
  if (!env) return false;
  LocalFrame frame(env);
  jclass cls = env->FindClass(slashed(activityClass).c_str());
  std::string why = cls ? registerReports(env, cls) : takeException(env);
  if (why.empty()) return true;
  log::error("host channel: cannot register " + std::string(kReportMethodName) + " on " + activityClass + " (" + why +
             ")");
  return false;
}

std::unique_ptr<HostChannel> makeJniChannel(void* javaVm, const JniHostConfig& config) {
  if (!javaVm) {
    log::error("host channel: no Java VM");
    return nullptr;
  }
  auto ch = std::make_unique<JniChannel>(static_cast<JavaVM*>(javaVm), config);
  if (!ch->open()) return nullptr;
  return ch;
}

}  // namespace eng::host

#if defined(__ANDROID__) && defined(MA_ANDROID_HOST_CLASS)
// Android loads the game's library (libmain.so) before SDL starts the game:
// from then on the host's early reports wait in the inbox for the first run.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  eng::host::registerReportEntry(vm, MA_ANDROID_HOST_CLASS);
  return JNI_VERSION_1_6;
}
#endif

#endif
