#!/usr/bin/env bash
# A private IMAP server (dovecot) for the mailbox tests: 127.0.0.1 only, TLS only
# (IMAPS) with a throw-away certificate, one user whose mail is a Maildir of its own.
#
#   imap-server.sh start DIR   starts a fresh server on a free port and writes DIR/env
#   imap-server.sh stop DIR    stops the server that "start DIR" started and removes its data
#
# DIR/env holds what a client needs: VESPO_TEST_IMAP_PORT, _USER, _PASSWORD and _CA (the
# certificate to check the server's against). The server's files are in a folder of its
# own in /tmp (the mail user can always reach it), recorded in DIR/server, so that "stop
# DIR" stops that server and no other. The test of the mailbox runs this script itself.
set -euo pipefail

action="${1:?start or stop}"
dir="$(mkdir -p "${2:?folder}" && cd "$2" && pwd)"
dovecot=/usr/sbin/dovecot
marker=vespo-imap-owner

stop_recorded() {
  [ -f "$dir/server" ] || return 0
  local data
  data="$(cat "$dir/server")"
  if [ -n "$data" ] && [ "$(cat "$data/$marker" 2>/dev/null)" = "$dir" ]; then
    if [ -f "$data/run/master.pid" ]; then
      "$dovecot" -c "$data/dovecot.conf" stop >/dev/null 2>&1 || true
    fi
    rm -rf "$data"
  fi
  rm -f "$dir/server" "$dir/env"
}

listening() {
  command -v ss >/dev/null && [ -n "$(ss -Hltn "sport = :$1" 2>/dev/null)" ]
}

if [ "$action" = stop ]; then
  stop_recorded
  exit 0
fi
[ "$action" = start ] || { echo "uso: $0 start|stop DIR" >&2; exit 2; }
[ -x "$dovecot" ] || { echo "dovecot non installato (pacchetto dovecot-imapd)" >&2; exit 1; }
command -v openssl >/dev/null || { echo "openssl non installato" >&2; exit 1; }

stop_recorded
data="$(mktemp -d /tmp/vespo-imap.XXXXXXXX)"
chmod 755 "$data"
echo "$dir" >"$data/$marker"
echo "$data" >"$dir/server"

# Run as root, the server's own users serve the logins and the mail (a mail user
# cannot be root); otherwise everything runs as the user who started it.
if [ "$(id -u)" -eq 0 ]; then
  login_user=dovenull internal_user=dovecot mail_user=dovecot
  chroot_line=""
else
  login_user="$(id -un)" internal_user="$(id -un)" mail_user="$(id -un)"
  chroot_line="chroot ="
fi
mkdir -p "$data/home" "$data/run"
[ "$(id -u)" -eq 0 ] && chown "$mail_user:" "$data/home"

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
  -keyout "$data/server.key" -out "$data/server.pem" -subj "/CN=127.0.0.1" \
  -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" >/dev/null 2>&1
chmod 600 "$data/server.key"
password="$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
user=vespo
printf '%s:{PLAIN}%s\n' "$user" "$password" >"$data/passwd"
chmod 644 "$data/passwd"

write_conf() {
  cat >"$data/dovecot.conf" <<EOF2
base_dir = $data/run
state_dir = $data/run/state
log_path = $data/dovecot.log
protocols = imap
listen = 127.0.0.1
ssl = required
ssl_cert = <$data/server.pem
ssl_key = <$data/server.key
ssl_min_protocol = TLSv1.2
auth_mechanisms = plain
default_login_user = $login_user
default_internal_user = $internal_user
first_valid_uid = 1
mail_location = maildir:~/Maildir
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u $data/passwd
}
userdb {
  driver = static
  args = uid=$mail_user gid=$(id -gn "$mail_user") home=$data/home/%u
}
service imap-login {
  $chroot_line
  inet_listener imap {
    port = 0
  }
  inet_listener imaps {
    port = $1
    ssl = yes
  }
}
service anvil {
  $chroot_line
}
EOF2
}

started=""
for attempt in $(seq 1 20); do
  port="$((30000 + RANDOM % 10000))"
  listening "$port" && continue
  write_conf "$port"
  if "$dovecot" -c "$data/dovecot.conf" >/dev/null 2>"$data/start.log"; then
    started=yes
    break
  fi
done
if [ -z "$started" ]; then
  echo "dovecot non avviato:" >&2
  cat "$data/start.log" "$data/dovecot.log" >&2 2>/dev/null || true
  exit 1
fi
cat >"$dir/env" <<EOF2
export VESPO_TEST_IMAP_PORT=$port
export VESPO_TEST_IMAP_USER=$user
export VESPO_TEST_IMAP_PASSWORD=$password
export VESPO_TEST_IMAP_CA=$data/server.pem
EOF2
echo "IMAP su 127.0.0.1:$port (dati in $data)"
