#pragma once
// The app-init entry: what the host runs when it loads the library, before
// the engine starts. It logs under the tag "main", makes the bridge's native
// methods reachable, and creates the one AppShell, which the entry owns until
// process exit. Running it again replaces the AppShell: the new one is stored
// first, then the old one is destroyed (which posts "applicationExit").

class AppShell;

// env: the platform's environment of the calling thread (unused here).
void appInit(void* env);
// The AppShell the entry created, or null before the entry has run.
AppShell* getAppShell();
// What process end does to the owning pointer, for a host that stops while
// its engine and platform are still up: destroys the AppShell (which posts
// "applicationExit"); nothing when there is none.
void appExit();
