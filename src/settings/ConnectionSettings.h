#pragma once

#include <QString>

// One FTP account: where one catalogue lives on a server.
struct ServerAccount {
    QString address; // host name or address, without a scheme
    QString login;
    QString password;
    QString folder; // folder on the server from its root, with forward slashes
    int port = 0;   // 0 until the user enters one
};

// The server accounts of the three catalogues and the proxy in front of them.
struct ConnectionSettings {
    ServerAccount templates;
    ServerAccount textures;
    ServerAccount mosavelles;
    bool useProxy = false;
    QString proxyAddress;
    int proxyPort = 0;
};

// The program's connection settings: read at start-up, edited in place by the
// connection setup dialog, read by the server exchange, written back at exit.
extern ConnectionSettings g_connection;
