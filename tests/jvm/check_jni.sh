#!/bin/sh
# Runs the JVM test program with the JVM checking every JNI call
# (-Xcheck:jni, through MA_JVM_CHECK_JNI): it fails on a failed test and on any
# warning or error the checks print. check_jni.sh PROGRAM ARGS...
out=$(MA_JVM_CHECK_JNI=1 "$@" 2>&1)
status=$?
if [ $status -ne 0 ]; then
  printf '%s\n' "$out" | tail -n 60
  exit $status
fi
if printf '%s\n' "$out" | grep -E -A12 "(WARNING|FATAL ERROR) in native method"; then
  echo "the JVM's JNI checks reported the lines above"
  exit 1
fi
printf '%s\n' "$out" | tail -n 3
