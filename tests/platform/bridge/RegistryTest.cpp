/*
 * Checks a table of host methods that are found by class path, method name and signature text
 * together. A call looks up the class, then the method, compares the arguments with the signature,
 * runs the body and compares the kind of its result; a failure at any of these steps gives an
 * empty optional and, if asked for, an error text. Bodies may write into the caller's arguments
 * and may use the registry while they run. Native methods are kept apart under a single name. Each
 * Registry test builds its own registry, so no state passes between tests.
 */
#include "bridge/Registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using bridge::Bytes;
using bridge::Registry;
using bridge::Value;

namespace {

const char* BLE = "meterapp/host/BLE";

TEST(Registry, LookupOfMissingClassOrMethodOrOtherSignatureFails) {
    Registry reg;
    EXPECT_FALSE(reg.findMethod(BLE, "getStatus", "()I"));

    reg.registerClass(BLE);
    EXPECT_TRUE(reg.hasClass(BLE));
    // A class that exists but has no such method must fail just like a missing class.
    EXPECT_FALSE(reg.findMethod(BLE, "getStatus", "()I"));

    ASSERT_TRUE(reg.registerMethod(BLE, "getStatus", "()I", [](auto&) { return Value(2); }));
    EXPECT_TRUE(reg.findMethod(BLE, "getStatus", "()I"));
    EXPECT_FALSE(reg.findMethod(BLE, "getStatus", "()Z"));
    // Names are compared exactly, including upper and lower case.
    EXPECT_FALSE(reg.findMethod(BLE, "getstatus", "()I"));
    EXPECT_FALSE(reg.findMethod("meterapp/host/DrawView", "getStatus", "()I"));

    // The argument list is a named variable even when empty, because a call can write results back
    // into it.
    std::vector<Value> none;
    std::string error;
    EXPECT_FALSE(reg.call("meterapp/host/Nope", "getStatus", "()I", none, &error));
    // The message names the first part that was not found, the class before the method. The error
    // pointer may be left out, as in the last call.
    EXPECT_EQ(error, "no class meterapp/host/Nope");
    EXPECT_FALSE(reg.call(BLE, "getStatus", "()Z", none, &error));
    EXPECT_EQ(error, "no method getStatus ()Z in meterapp/host/BLE");
    EXPECT_EQ(reg.call(BLE, "getStatus", "()I", none), Value(2));
}

// Registering the same class, name and signature again replaces the body, so the second one
// answers. No separate registerClass is needed first.
TEST(Registry, MethodsAndClassesCanBeReplacedAndRemoved) {
    Registry reg;
    std::vector<Value> none;
    reg.registerMethod(BLE, "isEnable", "()Z", [](auto&) { return Value(false); });
    reg.registerMethod(BLE, "isEnable", "()Z", [](auto&) { return Value(true); });
    EXPECT_EQ(reg.call(BLE, "isEnable", "()Z", none), Value(true));

    reg.registerMethod(BLE, "startScan", "()Z", [](auto&) { return Value(true); });
    EXPECT_TRUE(reg.removeMethod(BLE, "isEnable", "()Z"));
    // Removing something that is already gone reports false, and the sibling startScan is left
    // untouched.
    EXPECT_FALSE(reg.removeMethod(BLE, "isEnable", "()Z"));
    EXPECT_FALSE(reg.call(BLE, "isEnable", "()Z", none));
    EXPECT_TRUE(reg.call(BLE, "startScan", "()Z", none));

    // Removing a class takes its remaining methods with it.
    EXPECT_TRUE(reg.removeClass(BLE));
    EXPECT_FALSE(reg.hasClass(BLE));
    EXPECT_FALSE(reg.call(BLE, "startScan", "()Z", none));
}

// A byte array is an output buffer: the body fills the caller's bytes in place and returns how
// many it wrote.
TEST(Registry, HostFillsByteArrayArgument) {
    Registry reg;
    reg.registerMethod(BLE, "read", "([B)I", [](std::vector<Value>& args) {
        Bytes& buf = *args[0].bytes();
        const char text[] = "OK\r\n";
        // The array holds five characters with its closing zero, so sizeof minus one is 4. The
        // smaller of that and the buffer size, 16 here, keeps the copy within the buffer.
        std::size_t n = std::min(buf.size(), sizeof text - 1);
        std::copy(text, text + n, buf.begin());
        return Value(static_cast<int>(n));
    });
    std::vector<Value> args{Value(Bytes(16, 0))};
    EXPECT_EQ(reg.call(BLE, "read", "([B)I", args), Value(4));
    const Bytes& got = *args[0].bytes();
    EXPECT_EQ(std::string(got.begin(), got.begin() + 4), "OK\r\n");
    // The buffer keeps its length, so the reader must go by the returned count and not by size.
    EXPECT_EQ(got.size(), 16u);
}

// Arguments are checked before the body runs, and the counter proves it: two of the seven cases
// match, so it ends at 2. A null string passes as a string, but an empty Value does not. Too few,
// too many or a wrong kind are refused.
TEST(Registry, CallFailsWithoutRunningWhenArgumentsDoNotMatchSignature) {
    Registry reg;
    int runs = 0;
    reg.registerMethod("c", "writeToFile", "(Ljava/lang/String;Ljava/lang/String;)V", [&](auto&) {
        ++runs;
        return Value();
    });
    struct Case {
        std::vector<Value> args;
        bool ok;
    };
    std::vector<Case> cases = {
        {{Value("text"), Value("/p")}, true},
        {{Value::nullString(), Value("/p")}, true},
        {{Value("text")}, false},
        {{Value("text"), Value("/p"), Value("x")}, false},
        {{Value(1), Value("/p")}, false},
        {{Value("text"), Value(Bytes{1})}, false},
        {{Value(), Value("/p")}, false},
    };
    int expectedRuns = 0;
    for (auto& c : cases) {
        auto r = reg.call("c", "writeToFile", "(Ljava/lang/String;Ljava/lang/String;)V", c.args);
        EXPECT_EQ(r.has_value(), c.ok);
        if (c.ok) {
            ++expectedRuns;
            EXPECT_TRUE(r->isNone());
        }
    }
    EXPECT_EQ(runs, expectedRuns);
}

// The result is checked as well: text from a method declared to return an int fails the call even
// if it looks like a number. An exception in the body does not reach the caller but becomes the
// error text.
TEST(Registry, WrongResultKindOrThrowingMethodFailsTheCall) {
    Registry reg;
    std::vector<Value> none;
    std::string error;
    reg.registerMethod("c", "getStatus", "()I", [](auto&) { return Value("2"); });
    EXPECT_FALSE(reg.call("c", "getStatus", "()I", none, &error));
    EXPECT_EQ(error, "c.getStatus ()I returned a string");

    // The return type is written out because a body that just throws would be deduced as returning
    // void.
    reg.registerMethod("c", "getVersionNo", "()Ljava/lang/String;",
                       [](auto&) -> Value { throw std::runtime_error("boom"); });
    EXPECT_FALSE(reg.call("c", "getVersionNo", "()Ljava/lang/String;", none, &error));
    EXPECT_EQ(error, "c.getVersionNo ()Ljava/lang/String; threw: boom");

    // A null string is a string result; it reads back as "".
    reg.registerMethod("c", "getVersionNo", "()Ljava/lang/String;", [](auto&) { return Value::nullString(); });
    auto r = reg.call("c", "getVersionNo", "()Ljava/lang/String;", none);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->isNullString());
    EXPECT_EQ(r->toString(), "");
}

// Bad signatures and empty bodies are turned away at registration. The last check matters because
// a successful registerMethod creates its class, and a refused one must leave none behind.
TEST(Registry, RejectsUnknownSignaturesAndEmptyBodies) {
    Registry reg;
    auto body = [](auto&) { return Value(); };
    EXPECT_FALSE(reg.registerMethod("c", "m", "()J", body));
    EXPECT_FALSE(reg.registerMethod("c", "m", "(F)V", body));
    EXPECT_FALSE(reg.registerMethod("c", "m", "(Ljava/lang/Object;)V", body));
    EXPECT_FALSE(reg.registerMethod("c", "m", "()V", bridge::Method()));
    EXPECT_FALSE(reg.hasClass("c"));
}

TEST(Registry, MethodMayUseRegistryAndBeReplacedWhileRunning) {
    Registry reg;
    std::vector<Value> none;
    // The first call gets 10 from w and returns 11, although v has already been replaced by then;
    // the second call runs the replacement and gets 2. The sibling is looked up when called, so it
    // may be registered after v.
    reg.registerMethod("c", "v", "()I", [&](auto&) {
        // Replace itself, then call a sibling: no deadlock, old body finishes.
        reg.registerMethod("c", "v", "()I", [](auto&) { return Value(2); });
        std::vector<Value> a;
        return Value(reg.call("c", "w", "()I", a)->toInt() + 1);
    });
    reg.registerMethod("c", "w", "()I", [](auto&) { return Value(10); });
    EXPECT_EQ(reg.call("c", "v", "()I", none), Value(11));
    EXPECT_EQ(reg.call("c", "v", "()I", none), Value(2));
}

// Four threads call while this one swaps the method and drops the class. A failed call is allowed,
// since the class is briefly gone; what counts as a failure is a result other than 1 or 2.
TEST(Registry, ConcurrentCallsAndReplacementsAreSafe) {
    Registry reg;
    reg.registerMethod("c", "n", "()I", [](auto&) { return Value(1); });
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&] {
            while (!stop) {
                std::vector<Value> none;
                auto r = reg.call("c", "n", "()I", none);
                if (r && r->toInt() != 1 && r->toInt() != 2) ++failures;
            }
        });
    }
    for (int i = 0; i < 2000; ++i) {
        reg.registerMethod("c", "n", "()I", [](auto&) { return Value(2); });
        // Every third round, starting with the first, removes the class, and the next registration
        // creates it again.
        if (i % 3 == 0) reg.removeClass("c");
        reg.registerMethod("c", "n", "()I", [](auto&) { return Value(1); });
    }
    // The flag must be set before joining, because the callers loop until they see it.
    stop = true;
    for (auto& t : callers) t.join();
    EXPECT_EQ(failures, 0);
}

// A native method takes one string and is found by its full name alone. After removal the call
// reports false and the body does not run, so the list stays at one entry.
TEST(Registry, NativeMethodsAreCalledByName) {
    Registry reg;
    const std::string name = "Java_meterapp_host_DrawView_sendImageData";
    EXPECT_FALSE(reg.callNative(name, "/tmp/a.png"));

    std::vector<std::string> got;
    reg.registerNative(name, [&](const std::string& path) { got.push_back(path); });
    EXPECT_TRUE(reg.hasNative(name));
    EXPECT_TRUE(reg.callNative(name, "/tmp/a.png"));
    EXPECT_EQ(got, std::vector<std::string>{"/tmp/a.png"});

    EXPECT_TRUE(reg.removeNative(name));
    EXPECT_FALSE(reg.callNative(name, "/tmp/b.png"));
    EXPECT_EQ(got.size(), 1u);
}

// Reading a value as another kind converts nothing: true read as an int gives the fallback -1, not
// 1, and 7 read as text gives "".
TEST(Value, KindsAndFallbacks) {
    EXPECT_TRUE(Value().isNone());
    EXPECT_TRUE(Value("abc").isString()); // a literal is a string, not a bool
    EXPECT_TRUE(Value(static_cast<const char*>(nullptr)).isNullString());
    EXPECT_EQ(Value(true).toInt(-1), -1);
    EXPECT_EQ(Value(7).toBool(true), true);
    EXPECT_EQ(Value(7).toString(), "");
    EXPECT_EQ(Value("x").bytes(), nullptr);
    EXPECT_NE(Value(Bytes{1, 2}).bytes(), nullptr);
}

} // namespace
