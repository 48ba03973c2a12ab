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
std::unique_ptr<HostChannel> makeJniChannel(void*, const JniHostConfig&) {
  log::error("this build has no JNI host channel");
  return nullptr;
}
}  // namespace eng::host

#else

#include <jni.h>

#include <thread>

#include "engine/host/inbox.h"
#include "engine/host/utf8.h"

namespace eng::host {

namespace {

JNIEnv* envOf(JavaVM* vm, bool* attached = nullptr) {
  JNIEnv* env = nullptr;
  jint r = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (r == JNI_OK) return env;
  if (r != JNI_EDETACHED) return nullptr;
#ifdef __ANDROID__
  if (vm->AttachCurrentThread(&env, nullptr) != JNI_OK) return nullptr;
#else
  if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
#endif
  if (attached) *attached = true;
  return env;
}

// A Java string as standard UTF-8; null is the empty text.
std::string fromJava(JNIEnv* env, jstring s) {
  if (!s) return {};
  const char* chars = env->GetStringUTFChars(s, nullptr);
  if (!chars) return {};
  std::string modified(chars, static_cast<size_t>(env->GetStringUTFLength(s)));
  env->ReleaseStringUTFChars(s, chars);
  return fromModifiedUtf8(modified);
}

jstring toJava(JNIEnv* env, const std::string& s) { return env->NewStringUTF(toModifiedUtf8(s).c_str()); }

// The pending Java exception as text, cleared; empty when there is none.
std::string takeException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return {};
  jthrowable t = env->ExceptionOccurred();
  env->ExceptionClear();
  std::string text = "an exception";
  if (jclass c = env->GetObjectClass(t)) {
    if (jmethodID toString = env->GetMethodID(c, "toString", "()Ljava/lang/String;")) {
      auto s = static_cast<jstring>(env->CallObjectMethod(t, toString));
      if (env->ExceptionCheck())
        env->ExceptionClear();
      else
        text = fromJava(env, s);
    }
  }
  return text;
}

// Every call works inside its own frame of local references: the main thread
// never returns to Java, so nothing would free them otherwise.
struct LocalFrame {
  JNIEnv* env;
  bool ok;
  explicit LocalFrame(JNIEnv* e) : env(e), ok(e && e->PushLocalFrame(32) == 0) {}
  ~LocalFrame() {
    if (ok) env->PopLocalFrame(nullptr);
  }
};

// The host's native entry for reports: any Java thread; waits in the inbox.
void JNICALL sendGameMessage(JNIEnv* env, jclass, jstring object, jstring method, jstring text) {
  inbox().post(HostMessage{fromJava(env, object), fromJava(env, method), fromJava(env, text)});
}

struct JniObject : HostObject {
  JavaVM* vm;
  jobject ref;  // a global reference
  JniObject(JavaVM* v, JNIEnv* env, jobject local) : vm(v), ref(env->NewGlobalRef(local)) {}
  ~JniObject() override {
    if (JNIEnv* env = envOf(vm)) env->DeleteGlobalRef(ref);
  }
};

class JniChannel : public HostChannel {
 public:
  JniChannel(JavaVM* vm, JniHostConfig config) : vm_(vm), config_(std::move(config)), thread_(std::this_thread::get_id()) {}

  ~JniChannel() override {
    class_.reset();
    if (attachedHere_ && std::this_thread::get_id() == thread_) vm_->DetachCurrentThread();
  }

  bool open() {
    JNIEnv* env = envOf(vm_, &attachedHere_);
    if (!env) {
      log::error("host channel: cannot attach the main thread to the Java VM");
      return false;
    }
    LocalFrame frame(env);
    std::string slashed = config_.activityClass;
    for (char& c : slashed)
      if (c == '.') c = '/';
    jclass cls = env->FindClass(slashed.c_str());
    if (!cls) {
      log::error("host channel: no class " + config_.activityClass + " (" + takeException(env) + ")");
      return false;
    }
    class_ = std::make_shared<JniObject>(vm_, env, cls);
    JNINativeMethod natives[] = {{const_cast<char*>(kReportMethodName), const_cast<char*>(kReportMethodSignature),
                                  reinterpret_cast<void*>(&sendGameMessage)}};
    if (env->RegisterNatives(cls, natives, 1) != 0)
      log::error("host channel: " + config_.activityClass + " declares no static native " + kReportMethodName +
                 kReportMethodSignature + " (" + takeException(env) + "): the host's reports cannot reach the game");
    return true;
  }

  bool isAndroidHost() const override { return true; }

  HostRef playerClass() override { return class_; }

  HostRef currentActivity(const HostRef& cls) override {
    auto* c = dynamic_cast<JniObject*>(cls.get());
    JNIEnv* env = c ? envOf(vm_) : nullptr;
    if (!env) return nullptr;
    LocalFrame frame(env);
    jobject found = nullptr;
    jclass classClass = env->FindClass("java/lang/Class");
    if (!config_.currentActivityMethod.empty()) {
      jclass classArray = env->FindClass("java/lang/Class");
      jmethodID getMethod =
          env->GetMethodID(classClass, "getMethod", "(Ljava/lang/String;[Ljava/lang/Class;)Ljava/lang/reflect/Method;");
      jobject m = env->CallObjectMethod(c->ref, getMethod, toJava(env, config_.currentActivityMethod),
                                        env->NewObjectArray(0, classArray, nullptr));
      if (m) {
        jclass methodClass = env->FindClass("java/lang/reflect/Method");
        jmethodID invoke = env->GetMethodID(methodClass, "invoke", "(Ljava/lang/Object;[Ljava/lang/Object;)Ljava/lang/Object;");
        jclass objectClass = env->FindClass("java/lang/Object");
        found = env->CallObjectMethod(m, invoke, nullptr, env->NewObjectArray(0, objectClass, nullptr));
      }
    } else {
      jmethodID getField = env->GetMethodID(classClass, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
      jobject f = env->CallObjectMethod(c->ref, getField, toJava(env, config_.currentActivityField));
      if (f) {
        jclass fieldClass = env->FindClass("java/lang/reflect/Field");
        jmethodID get = env->GetMethodID(fieldClass, "get", "(Ljava/lang/Object;)Ljava/lang/Object;");
        found = env->CallObjectMethod(f, get, nullptr);
      }
    }
    if (std::string thrown = takeException(env); !thrown.empty()) {
      log::error("host channel: cannot read the current activity of " + config_.activityClass + " (" + thrown + ")");
      return nullptr;
    }
    return found ? std::make_shared<JniObject>(vm_, env, found) : nullptr;
  }

  std::optional<std::string> call(const HostRef& activity, const std::string& method, const Signature& sig,
                                  const std::vector<Arg>& args) override {
    auto* a = dynamic_cast<JniObject*>(activity.get());
    JNIEnv* env = a ? envOf(vm_) : nullptr;
    if (!env) return std::nullopt;
    LocalFrame frame(env);
    const std::string desc = jniDescriptor(sig);
    jclass cls = env->GetObjectClass(a->ref);
    jmethodID id = env->GetMethodID(cls, method.c_str(), desc.c_str());
    if (!id) {
      log::error("host activity has no method " + method + desc + " (" + takeException(env) + ")");
      return std::nullopt;
    }
    std::vector<jvalue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
      if (auto* s = std::get_if<std::string>(&args[i]))
        values[i].l = toJava(env, *s);
      else
        values[i].i = std::get<int32_t>(args[i]);
    }
    std::optional<std::string> result;
    if (sig.result == ResultType::Text) {
      auto r = static_cast<jstring>(env->CallObjectMethodA(a->ref, id, values.data()));
      if (!env->ExceptionCheck() && r) result = fromJava(env, r);
    } else {
      env->CallVoidMethodA(a->ref, id, values.data());
    }
    if (std::string thrown = takeException(env); !thrown.empty()) {
      log::error("host method " + method + " threw " + thrown);
      return std::nullopt;
    }
    return result;
  }

  void finishActivity(const HostRef& activity) override {
    auto* a = dynamic_cast<JniObject*>(activity.get());
    JNIEnv* env = a ? envOf(vm_) : nullptr;
    if (!env) return;
    LocalFrame frame(env);
    jclass cls = env->GetObjectClass(a->ref);
    jmethodID finish = env->GetMethodID(cls, "finish", "()V");
    if (finish) env->CallVoidMethod(a->ref, finish);
    if (std::string thrown = takeException(env); !thrown.empty()) log::error("host activity finish: " + thrown);
  }

 private:
  JavaVM* vm_;
  JniHostConfig config_;
  std::thread::id thread_;
  bool attachedHere_ = false;
  HostRef class_;
};

}  // namespace

bool jniChannelBuilt() { return true; }

void* javaVmOf(void* jniEnv) {
  JavaVM* vm = nullptr;
  if (!jniEnv || static_cast<JNIEnv*>(jniEnv)->GetJavaVM(&vm) != JNI_OK) return nullptr;
  return vm;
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

#endif
