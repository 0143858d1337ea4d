// Protocol conformance of owner-sim's realtime server with the official JavaScript client (pusher-js 8):
// connect, public / private / presence subscriptions through /broadcasting/auth (pusher-js posts a form),
// member events, a published order event, ping/pong both ways, a refused channel, a stale signature and
// an unknown application key.
//
// usage: node pusher_conformance.js <path to owner-sim>
'use strict';

const { spawn } = require('node:child_process');
const assert = require('node:assert/strict');
const path = require('node:path');

let Pusher;
try {
  Pusher = require('pusher-js');
} catch (e) {
  console.error(`pusher-js is not installed in ${__dirname}: run scripts/setup (npm ci in tests/sim)`);
  process.exit(1);
}

const simPath = process.argv[2] || path.join(__dirname, '../../build/tools/owner_sim/owner-sim');
const APP_KEY = '8f3c1a9d2e7b4c6a0f5d';
const OWNER_PHONE = '09121234567';   // owner 7: stores 101 and 102
const OTHER_PHONE = '09351112233';   // owner 8: store 301
const results = { passed: 0, failed: 0 };
const clients = [];
let sim;

function startSimulator() {
  return new Promise((resolve, reject) => {
    sim = spawn(simPath, ['--port', '0', '--ping-interval', '700', '--activity-timeout', '3'],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    sim.stdout.on('data', (chunk) => {
      out += chunk;
      const line = out.split('\n')[0];
      if (out.includes('\n')) resolve(Number(line));
    });
    sim.stderr.on('data', (chunk) => { if (process.env.SIM_VERBOSE) process.stderr.write(chunk); });
    sim.on('error', reject);
    sim.on('exit', (code) => reject(new Error(`owner-sim exited early with ${code}`)));
  });
}

function within(ms, what, executor) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`timed out after ${ms} ms waiting for ${what}`)), ms);
    executor((value) => { clearTimeout(timer); resolve(value); }, (err) => { clearTimeout(timer); reject(err); });
  });
}

async function step(name, fn) {
  try {
    await fn();
    results.passed += 1;
    console.log(`ok   ${name}`);
  } catch (e) {
    results.failed += 1;
    console.log(`FAIL ${name}: ${e && e.stack ? e.stack : e}`);
  }
}

async function json(method, url, body, token) {
  const headers = { Accept: 'application/json' };
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  if (token) headers.Authorization = `Bearer ${token}`;
  const res = await fetch(url, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
  return { status: res.status, body: await res.json() };
}

async function signIn(base, phone) {
  const sent = await json('POST', `${base}/api/owner/v4/auth/send-otp`, { phone });
  assert.equal(sent.status, 200);
  const otp = await json('GET', `${base}/__sim/otp?phone=${phone}`);
  const verified = await json('POST', `${base}/api/owner/v4/auth/verify-otp`, { phone, code: otp.body.code });
  assert.equal(verified.status, 200);
  assert.equal(verified.body.status, 1);
  return verified.body.token;
}

function client(port, key, options = {}) {
  const p = new Pusher(key, {
    cluster: 'sim', // pusher-js 8 insists on a cluster even when wsHost is given
    wsHost: '127.0.0.1',
    wsPort: port,
    forceTLS: false,
    enabledTransports: ['ws'],
    disableStats: true,
    ...options,
  });
  clients.push(p);
  return p;
}

function connected(p) {
  return within(5000, 'connected', (resolve, reject) => {
    if (p.connection.state === 'connected') return resolve(p.connection.socket_id);
    p.connection.bind('connected', () => resolve(p.connection.socket_id));
    p.connection.bind('failed', () => reject(new Error('connection failed')));
  });
}

function subscribed(channel) {
  return within(5000, `subscription of ${channel.name}`, (resolve, reject) => {
    channel.bind('pusher:subscription_succeeded', resolve);
    channel.bind('pusher:subscription_error', (e) => reject(new Error(`subscription error ${JSON.stringify(e)}`)));
  });
}

function subscriptionError(channel) {
  return within(5000, `subscription error of ${channel.name}`, (resolve, reject) => {
    channel.bind('pusher:subscription_succeeded', () => reject(new Error('subscribed, but should be refused')));
    channel.bind('pusher:subscription_error', resolve);
  });
}

async function main() {
  const port = await startSimulator();
  assert.ok(port > 0, 'the first stdout line is the port');
  const base = `http://127.0.0.1:${port}`;
  const token = await signIn(base, OWNER_PHONE);
  const otherToken = await signIn(base, OTHER_PHONE);
  const authFor = (t) => ({
    channelAuthorization: {
      endpoint: `${base}/broadcasting/auth`,
      transport: 'ajax',
      headers: { Authorization: `Bearer ${t}` },
    },
  });

  const owner = client(port, APP_KEY, { ...authFor(token), activityTimeout: 1000 });
  let orders;
  let presence;

  await step('connects and gets a socket id of the form digits.digits', async () => {
    const socketId = await connected(owner);
    assert.match(socketId, /^\d+\.\d+$/);
  });

  await step('subscribes the public channel owner-catalog', async () => {
    await subscribed(owner.subscribe('owner-catalog'));
  });

  await step('subscribes private-orders.101 through /broadcasting/auth (form post)', async () => {
    orders = owner.subscribe('private-orders.101');
    await subscribed(orders);
    const log = await json('GET', `${base}/__sim/requests`);
    const auth = log.body.requests.filter((r) => r.path === '/broadcasting/auth');
    assert.ok(auth.length >= 1, 'an authorisation request was made');
    const type = auth[0].headers.find(([k]) => k.toLowerCase() === 'content-type');
    assert.match(type[1], /x-www-form-urlencoded/);
    assert.match(auth[0].body, /socket_id=/);
  });

  await step("refuses another owner's store channel (403 -> pusher:subscription_error)", async () => {
    const e = await subscriptionError(owner.subscribe('private-orders.301'));
    assert.equal(e.status, 403);
  });

  await step('joins presence-users with the owner as me', async () => {
    presence = owner.subscribe('presence-users');
    const members = await subscribed(presence);
    assert.equal(members.count, 1);
    assert.equal(String(members.me.id), '7');
  });

  await step('member_added and member_removed reach the other member', async () => {
    const added = within(5000, 'member_added', (resolve) => presence.bind('pusher:member_added', resolve));
    const other = client(port, APP_KEY, authFor(otherToken));
    await connected(other);
    await subscribed(other.subscribe('presence-users'));
    const member = await added;
    assert.equal(String(member.id), '8');
    assert.equal(presence.members.count, 2);
    const removed = within(5000, 'member_removed', (resolve) => presence.bind('pusher:member_removed', resolve));
    other.disconnect();
    assert.equal(String((await removed).id), '8');
  });

  await step('a placed order arrives as order.placed with its data decoded', async () => {
    const got = within(5000, 'order.placed', (resolve) => orders.bind('order.placed', resolve));
    const placed = await json('POST', `${base}/__sim/orders`, { store_id: 101 });
    assert.equal(placed.status, 200);
    const data = await got;
    assert.equal(typeof data, 'object');
    assert.equal(data.id, placed.body.order.id);
    assert.equal(data.store_id, 101);
    assert.equal(data.source, 'online');
  });

  await step('an event published with object data arrives too', async () => {
    await json('POST', `${base}/__sim/socket/data-format`, { format: 'object' });
    const got = within(5000, 'owner.categories.changed', (resolve) =>
      owner.channel('owner-catalog').bind('owner.categories.changed', resolve));
    await json('POST', `${base}/__sim/catalog/bump`);
    const data = await got;
    assert.ok(Number(data.categories_version) > 5);
    await json('POST', `${base}/__sim/socket/data-format`, { format: 'text' });
  });

  await step("pusher-js's own ping gets a pusher:pong", async () => {
    // Silence the server's pings so that pusher-js's activity timer (1 s) runs out and it pings.
    await json('POST', `${base}/__sim/socket/fault`, { fault: 'no_pings', on: true });
    await within(6000, 'pusher:pong', (resolve) => owner.bind('pusher:pong', resolve));
    await json('POST', `${base}/__sim/socket/fault`, { fault: 'no_pings', on: false });
  });

  await step("the server's pings are answered by pusher-js", async () => {
    await new Promise((r) => setTimeout(r, 1000));
    const frames = (await json('GET', `${base}/__sim/frames`)).body.frames;
    assert.ok(frames.some((f) => f.direction === 'out' && f.text.includes('"pusher:ping"')), 'server sent a ping');
    assert.ok(frames.some((f) => f.direction === 'in' && f.text.includes('"pusher:pong"')), 'client answered a pong');
  });

  await step('a stale signature (made for another socket id) is refused', async () => {
    const real = await json('POST', `${base}/broadcasting/auth`, { channel_name: 'private-orders.101', socket_id: '1234.1234' }, token);
    assert.equal(real.status, 200);
    const stale = client(port, APP_KEY, {
      channelAuthorization: { customHandler: (params, callback) => callback(null, { auth: real.body.auth }) },
    });
    await connected(stale);
    const e = await subscriptionError(stale.subscribe('private-orders.101'));
    assert.equal(e.type, 'AuthError');
  });

  await step('an unknown application key is closed with 4001', async () => {
    const wrong = client(port, '00000000000000000000');
    const err = await within(5000, 'error 4001', (resolve) => {
      // pusher-js reports the refusal as {type: 'WebSocketError', error: {type: 'PusherError', data: {code}}}
      wrong.connection.bind('error', (e) => {
        const code = (e && e.error && e.error.data && e.error.data.code) || (e && e.data && e.data.code);
        if (code === 4001) resolve(code);
      });
    });
    assert.equal(err, 4001);
  });
}

main()
  .catch((e) => { results.failed += 1; console.log(`FAIL setup: ${e && e.stack ? e.stack : e}`); })
  .finally(() => {
    for (const c of clients) { try { c.disconnect(); } catch (_) { /* closing anyway */ } }
    if (sim) { sim.removeAllListeners('exit'); sim.kill('SIGTERM'); }
    console.log(`${results.passed} passed, ${results.failed} failed`);
    process.exitCode = results.failed === 0 && results.passed > 0 ? 0 : 1;
    setTimeout(() => process.exit(process.exitCode), 200).unref();
  });
